// The start scene in the running player with the demo's archives: a tap on the pad is one tap on
// the overlay and one system sound in what the run mixed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlayerRun.h"
#include "app/Application.h"
#include "app/DebugInfo.h"
#include "app/SceneAfterFirstBoot.h"
#include "app/StartScene.h"
#include "host/Engine.h"
#include "rinto/BuildConfig.h"

namespace rinto {
namespace {

// The samples of a stereo 16-bit WAV as the null device writes it.
std::vector<int16_t> ReadWav(const std::string& path) {
    std::vector<int16_t> samples;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return samples;
    std::fseek(file, 44, SEEK_SET);
    int16_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, sizeof(int16_t), std::size(chunk), file)) > 0)
        samples.insert(samples.end(), chunk, chunk + n);
    std::fclose(file);
    return samples;
}

// Start frames (1/60 s, counted from the start of the mix) of the sounds in `samples`: stretches
// of sound apart by more than a tenth of a second of silence.
std::vector<long> SoundStarts(const std::vector<int16_t>& samples, unsigned rate) {
    std::vector<long> starts;
    long lastSound = -1;
    for (size_t frame = 0; frame * 2 + 1 < samples.size(); ++frame) {
        if (samples[frame * 2] == 0 && samples[frame * 2 + 1] == 0) continue;
        if (lastSound < 0 || long(frame) - lastSound > long(rate / 10))
            starts.push_back(long(frame) * 60 / rate);
        lastSound = long(frame);
    }
    return starts;
}

std::string OverlayRow(int row) {
    std::string text;
    for (int x = 0; x < g_debugInfo->Columns(); ++x) {
        const char c = g_debugInfo->CharAt(x, row);
        text += c > ' ' ? c : ' ';
    }
    return text;
}

TEST(StartSceneTest, APressAndReleaseInOneFrameIsOneTapAndOneSound) {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(RINTO_DEFAULT_ASSET_DIR) / "first-common.rom"))
        << "the demo's archives are not in " << RINTO_DEFAULT_ASSET_DIR << " (build rinto-game-assets)";
    test::PlayerRun run("rinto-start-scene", 90);
    // A touchpad's tap-to-click: both phases between two frames.
    run.Script("40 began 960 600\n40 ended 960 600\n");
    run.options.windowWidth = 480;
    run.options.windowHeight = 270;
    run.options.audioWav = (run.Temp() / "mix.wav").string();

    // The overlay's touch line after the update of each frame, read at the start of the next.
    std::vector<std::string> touchRows;
    std::function<void()> probe = [&] {
        const long frame = host::Engine::Current()->Tick() - 1;
        if (frame >= 1) touchRows.push_back(OverlayRow(11));
        host::RunOnGLThread(probe);
    };
    // The game opens on its title after the start-up; this run asks for the start scene instead.
    SetSceneAfterFirstBoot(CreateStartScene());
    const int status = run.Run([&] { return host::RunOnGLThread(probe); });
    SetSceneAfterFirstBoot(nullptr);
    ASSERT_EQ(status, 0);

    ASSERT_GT(touchRows.size(), 80u);
    int firstTapFrame = -1;
    auto row = [&touchRows](int frame) { return touchRows.at(size_t(frame - 1)); };
    for (int frame = 1; frame <= int(touchRows.size()); ++frame) {
        if (row(frame).find("TAPS 1") != std::string::npos && firstTapFrame < 0) firstTapFrame = frame;
        ASSERT_EQ(row(frame).find("TAPS 2"), std::string::npos) << "frame " << frame << ": " << row(frame);
    }
    EXPECT_EQ(firstTapFrame, 40) << "the press is seen in the frame it came before";
    EXPECT_NE(row(40).find("TOUCH BEGAN 960, 600"), std::string::npos) << row(40);
    EXPECT_NE(row(41).find("TOUCH RELEASED 960, 600"), std::string::npos) << row(41);

    // The frames after the start-up and the start scene were built last no time, so the mix is two
    // frames behind.
    const std::vector<long> starts = SoundStarts(ReadWav(run.options.audioWav), 48000);
    ASSERT_EQ(starts.size(), 1u) << "one sound, for the one tap";
    EXPECT_EQ(starts[0], 37);
}

}  // namespace
}  // namespace rinto
