#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PlayerRun.h"
#include "app/Application.h"
#include "app/HostApp.h"
#include "app/HostScene.h"
#include "app/Pad.h"
#include "graphics/Shaders.h"
#include "host/Engine.h"
#include "host/Log.h"

namespace rinto {
namespace {

// Counts updates and sees the custom events, as the movie player will.
std::vector<std::string> g_trace;

class CountingScene : public Scene {
public:
    CountingScene() {
        host::Engine::Current()->Events().AddListener(EVENT_SUSPEND, [] { g_trace.push_back("suspend"); });
        host::Engine::Current()->Events().AddListener(EVENT_RESUME, [] { g_trace.push_back("resume"); });
    }
    void Update(float) override {
        g_trace.push_back("update " + std::to_string(host::Engine::Current()->Tick()));
    }
    void Render() override {}
};

void CaptureLog(const char* line, void*) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.rfind("Enter ", 0) == 0) g_trace.push_back(text);
}

TEST(HostAppTest, BackgroundSuspendsFramesAndForegroundResumesThem) {
    test::PlayerRun run("rinto-hostapp", 9);
    run.Script("4 background\n8 foreground\n");
    g_trace.clear();
    host::SetLogSink(CaptureLog, nullptr);
    // Replaces the start scene before the first update.
    const int status = run.Run([] {
        ChangeScene([] { return new CountingScene(); });
        return true;
    });
    host::SetLogSink(nullptr, nullptr);

    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "update 1", "update 2",         "update 3", "suspend",  "Enter Background",
        "resume",   "Enter Foreground", "update 8", "update 9",
    };
    EXPECT_EQ(g_trace, expected);
    EXPECT_EQ(HostScene::_instance, nullptr);
}

// What the pad holds in each update of a scene, from the player's scripted input.
TEST(HostAppTest, ScriptedKeysAndWheelReachThePadInTheFrameTheyName) {
    test::PlayerRun run("rinto-hostapp-keys", 10);
    run.Script(
        "3 key decide\n"
        "4 key ctrl down\n"
        "5 wheel 1\n"
        "5 wheel 2\n"
        "6 key ctrl up\n"
        "7 key mouse-right down\n"
        "8 key escape\n"
        "9 key mouse-right up\n"
        "9 wheel -1\n");
    g_trace.clear();
    // Tick, then the pressed, held and released words, then the wheel.
    struct PadScene : Scene {
        void Update(float) override {
            const Pad::KeyData keys = Pad::GetKeyData();
            char line[96];
            std::snprintf(line, sizeof(line), "%ld %04X %04X %04X %+d", host::Engine::Current()->Tick(),
                          keys.bits[Pad::KEYS_PRESSED], keys.bits[Pad::KEYS_HELD],
                          keys.bits[Pad::KEYS_RELEASED], Pad::GetWheelDelta());
            g_trace.push_back(line);
        }
        void Render() override {}
    };
    ASSERT_EQ(run.Run([] {
        ChangeScene([] { return new PadScene(); });
        return true;
    }),
              0);

    static_assert(Pad::KEY_DECIDE == 0x40 && Pad::KEY_CANCEL == 0x80 && Pad::KEY_SKIP == 0x100 &&
                  Pad::KEY_BACKLOG == 0x200);
    // Decide pressed and let go in frame 3; the wheel turned up is the backlog; Escape too is
    // cancel, which the right button still holds in frame 8.
    const std::vector<std::string> expected = {
        "1 0000 0000 0000 +0", "2 0000 0000 0000 +0",  "3 0040 0000 0040 +0", "4 0100 0100 0000 +0",
        "5 0200 0100 0000 +3", "6 0000 0000 0100 +0",  "7 0080 0080 0000 +0", "8 0080 0080 0000 +0",
        "9 0000 0000 0080 -1", "10 0000 0000 0000 +0",
    };
    EXPECT_EQ(g_trace, expected);
}

TEST(HostAppTest, ShaderFailureKeepsTheScreenUpAndFailsTheRun) {
    test::PlayerRun run("rinto-hostapp-shader", 3);
    Shaders::SetSourceOverride("font_vert", "#version 100\nvoid main() { gl_Position = missing; }\n");
    bool scheduled = true;
    size_t widgets = 0;
    const int status = run.Run([&] {
        scheduled = HostScene::_instance->UpdateScheduled();
        widgets = HostScene::_instance->Root().Children().size();
        return true;
    });
    Shaders::SetSourceOverride("font_vert", nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(scheduled);
    EXPECT_EQ(widgets, 2u) << "the failure screen is up";
}

// A silent run mixes on the frame clock, 800 sample frames at 48 kHz per frame of time, and writes
// it out. The frames after the start-up and the scene after it are built last no time.
TEST(HostAppTest, SilentRunMixesOneFrameOfSoundPerUpdateIntoTheWavFile) {
    test::PlayerRun run("rinto-hostapp-wav", 30);
    run.options.audioWav = (run.Temp() / "mix.wav").string();
    ASSERT_EQ(run.Run(), 0);

    FILE* file = std::fopen(run.options.audioWav.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    EXPECT_EQ(size, 44 + 28 * 800 * 4);
}

}  // namespace
}  // namespace rinto
