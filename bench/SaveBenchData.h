// The save data of a finished game, for the save benchmarks: every slot used, long branch
// histories, and flags and system values as a finished game has them; and where their files go
// (/dev/shm when it exists, so that what is measured is the runtime's work, not the storage's
// sync).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "save/AchieveData.h"
#include "save/SaveData.h"

namespace rinto::bench {

inline SaveData FullSave(size_t historyBytes) {
    SaveData data;
    data.names[0] = "春日";
    data.names[1] = "ひより";
    data.playTime = 60 * 60 * 60 * 40;
    for (int i = 0; i < 2000; ++i) data.system.SetValue(i, i * 7);
    for (u32 bit = 0; bit < 20000; bit += 2) AchieveData::Mark(data.achieve.readFlags, bit);
    for (u32 bit = 0; bit < 2000; bit += 3) AchieveData::Mark(data.achieve.choiceFlags, bit);
    for (u32 i = 0; i < 500; ++i) AchieveData::SetValue(data.achieve.choiceValues, i, int(i % 16));
    for (u32 bit = 0; bit < 300; ++bit) AchieveData::Mark(data.achieve.pictureFlags, bit);
    for (u32 bit = 0; bit < 100; ++bit) AchieveData::Mark(data.achieve.musicFlags, bit);
    for (u32 bit = 0; bit < 200; ++bit) AchieveData::Mark(data.achieve.tipsFlags, bit);
    auto fill = [historyBytes](GameData& game, int n) {
        game.used = true;
        game.year = 26;
        game.month = 12;
        game.day = 22;
        game.hour = 20;
        game.minute = u8(n % 60);
        game.selector = s16(n % 10);
        game.seed = u16(n * 977);
        game.position = u32(n * 1000 + 17);
        game.history.resize(historyBytes);
        for (size_t i = 0; i < historyBytes; ++i) game.history[i] = u8(i * 131 + size_t(n));
    };
    fill(data.last, 100);
    for (int i = 0; i < SaveData::kSlotCount; ++i) fill(data.slots[i], i);
    return data;
}

inline std::string BenchDirectory() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("rinto-savebench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace rinto::bench
