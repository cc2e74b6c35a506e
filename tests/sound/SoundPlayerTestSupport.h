// The world the sound players live in: an archive of Ogg files mounted through the runtime's
// archive layer, a scenario with its music, sound and voice tables, save data, and the null
// audio device.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "RomWriter.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "snr/SnrWriter.h"
#include "sound/AudioTestSupport.h"
#include "sound/StreamSound.h"
#include "storage/CachedFile.h"
#include "storage/File.h"

namespace rinto::test {

class SoundPlayerTest : public NullAudioTest {
protected:
    void SetUp() override {
        NullAudioTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("rinto-players-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        File::Initialize();
        CachedFile::Initialize();
    }
    void TearDown() override {
        g_script.reset();
        g_saveData.reset();
        CachedFile::Finalize();
        File::Finalize();
        std::filesystem::remove_all(dir_);
        NullAudioTest::TearDown();
    }

    // Mounts one archive holding `files` (archive path → bytes).
    void Mount(const std::map<std::string, std::vector<uint8_t>>& files) {
        tool::RomWriter writer;
        std::string error;
        for (const auto& [path, bytes] : files) ASSERT_TRUE(writer.AddFile(path, bytes, error)) << error;
        ASSERT_TRUE(writer.Write((dir_ / "sound.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        File::MountArchives({{"sound", 0}}, dir_.string() + "/");
    }

    void LoadScript(const tool::snr::SnrWriter& writer) {
        const std::vector<uint8_t> bytes = writer.Build();
        g_script = std::make_unique<Script>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    // Loads go through the archive reader thread, which a busy machine may starve for a while:
    // wait by the clock, not by a count of frames.
    template <typename Condition, typename StepFunction>
    static void StepWhile(Condition condition, StepFunction step) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (condition() && std::chrono::steady_clock::now() < deadline) {
            step();
            std::this_thread::yield();
        }
    }

    // The loudest sample of each side in `heard`.
    struct Peaks {
        int left = 0;
        int right = 0;
    };
    static Peaks PeaksOf(const std::vector<int16_t>& heard) {
        Peaks peaks;
        for (size_t i = 0; i + 1 < heard.size(); i += 2) {
            peaks.left = std::max(peaks.left, std::abs(int{heard[i]}));
            peaks.right = std::max(peaks.right, std::abs(int{heard[i + 1]}));
        }
        return peaks;
    }
    // One frame of the game: `update` (the player's), then 1/60 s of sound once every stream is
    // fed, so that what is heard does not depend on the decoders' speed.
    template <typename Update>
    std::vector<int16_t> Frame(Update&& update) {
        update();
        EXPECT_TRUE(StreamSound::WaitAllBuffered(std::chrono::seconds(20)));
        return Advance(kRate / 60);
    }

    std::filesystem::path dir_;
};

}  // namespace rinto::test
