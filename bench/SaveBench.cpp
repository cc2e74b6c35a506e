// A full save and a full load of the save file: every slot used, long branch histories, and
// flags and system values as a finished game has them. The file goes to /dev/shm when it exists,
// so that what is measured is the work of the runtime and not the storage's sync.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace {

using namespace rinto;

const SaveFile::Key kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

SaveData FullSave(size_t historyBytes) {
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

std::string BenchDirectory() {
    const std::filesystem::path shm = "/dev/shm";
    const std::filesystem::path base =
        std::filesystem::exists(shm) ? shm : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("rinto-savebench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

void SetCounters(benchmark::State& state, const std::string& path) {
    state.counters["fileBytes"] = double(std::filesystem::file_size(path));
}

void BM_Save(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    const std::string dir = BenchDirectory();
    const std::string path = dir + "/SAVEDATA";
    for (auto _ : state) {
        if (SaveFile::WritePath(path, data, kKey) != SaveFile::RESULT_OK) state.SkipWithError("save failed");
    }
    SetCounters(state, path);
    std::filesystem::remove_all(dir);
}

void BM_Load(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    const std::string dir = BenchDirectory();
    const std::string path = dir + "/SAVEDATA";
    SaveFile::WritePath(path, data, kKey);
    for (auto _ : state) {
        SaveData loaded;
        if (SaveFile::ReadPath(path, loaded, kKey) != SaveFile::RESULT_OK) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded);
    }
    SetCounters(state, path);
    std::filesystem::remove_all(dir);
}

// The parts of a save without any file: serialising, hashing and enciphering twice.
void BM_Encode(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    std::vector<u8> file;
    for (auto _ : state) {
        SaveFile::Encode(data, kKey, file);
        benchmark::DoNotOptimize(file.data());
    }
}

void BM_Decode(benchmark::State& state) {
    const SaveData data = FullSave(size_t(state.range(0)));
    std::vector<u8> file;
    SaveFile::Encode(data, kKey, file);
    for (auto _ : state) {
        SaveData loaded;
        SaveFile::Decode(file.data(), file.size(), kKey, loaded);
        benchmark::DoNotOptimize(loaded);
    }
}

// History bytes per slot: 2 KiB is a long play-through (thousands of choices and system values),
// 8 KiB an extreme one.
BENCHMARK(BM_Save)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

}  // namespace
