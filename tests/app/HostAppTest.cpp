#include "app/HostApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/HostScene.h"
#include "app/StartScene.h"
#include "graphics/Shaders.h"
#include "host/Engine.h"
#include "host/Log.h"

#include "support/TempDir.h"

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
    void Update(float) override { g_trace.push_back("update " + std::to_string(host::Engine::Current()->Tick())); }
    void Render() override {}
};

void CaptureLog(const char* line, void*) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.rfind("Enter ", 0) == 0) g_trace.push_back(text);
}

TEST(HostAppTest, BackgroundSuspendsFramesAndForegroundResumesThem) {
    const test::TempDir temp("rinto-hostapp");
    const std::filesystem::path& directory = temp.path();
    const std::string script = (directory / "input.txt").string();
    FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("4 background\n8 foreground\n", file);
    std::fclose(file);

    host::RunOptions options;
    options.headless = true;
    options.fixedStep = true;
    options.audio = false;
    options.frames = 9;
    options.inputFile = script;
    host::Engine engine(options);
    HostApp app;
    g_trace.clear();
    // Replaces the start scene before the first update.
    struct Switch : host::AppListener {
        HostApp& app;
        explicit Switch(HostApp& app) : app(app) {}
        bool OnLaunch() override {
            if (!app.OnLaunch()) return false;
            ChangeScene([] { return new CountingScene(); });
            return true;
        }
        void OnEnterBackground() override { app.OnEnterBackground(); }
        void OnEnterForeground() override { app.OnEnterForeground(); }
    } listener(app);
    host::SetLogSink(CaptureLog, nullptr);
    const int status = engine.Run(listener);
    host::SetLogSink(nullptr, nullptr);
    std::filesystem::remove_all(directory);

    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "update 1", "update 2", "update 3", "suspend", "Enter Background",
        "resume",   "Enter Foreground", "update 8", "update 9",
    };
    EXPECT_EQ(g_trace, expected);
    EXPECT_EQ(HostScene::_instance, nullptr);
}

TEST(HostAppTest, ShaderFailureKeepsTheScreenUpAndFailsTheRun) {
    host::RunOptions options;
    options.headless = true;
    options.fixedStep = true;
    options.audio = false;
    options.frames = 3;
    host::Engine engine(options);
    HostApp app;
    Shaders::SetSourceOverride("font_vert", "#version 100\nvoid main() { gl_Position = missing; }\n");
    bool scheduled = true;
    size_t widgets = 0;
    struct Probe : host::AppListener {
        HostApp& app;
        bool& scheduled;
        size_t& widgets;
        Probe(HostApp& app, bool& scheduled, size_t& widgets) : app(app), scheduled(scheduled), widgets(widgets) {}
        bool OnLaunch() override {
            const bool launched = app.OnLaunch();
            scheduled = HostScene::_instance->UpdateScheduled();
            widgets = HostScene::_instance->Root().Children().size();
            return launched;
        }
        void OnEnterBackground() override {}
        void OnEnterForeground() override {}
    } probe(app, scheduled, widgets);
    const int status = engine.Run(probe);
    Shaders::SetSourceOverride("font_vert", nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(scheduled);
    EXPECT_EQ(widgets, 2u) << "the failure screen is up";
}

}  // namespace
}  // namespace rinto

namespace rinto {
namespace {

// A silent run mixes on the frame clock, 800 sample frames at 48 kHz per frame of time, and writes
// it out. The frame after the start scene is built lasts no time; the run stays on that scene.
TEST(HostAppTest, SilentRunMixesOneFrameOfSoundPerUpdateIntoTheWavFile) {
    const test::TempDir temp("rinto-hostapp-wav");
    SetFirstScene(CreateStartScene());
    host::RunOptions options;
    options.headless = true;
    options.fixedStep = true;
    options.audio = false;
    options.frames = 30;
    options.audioWav = (temp / "mix.wav").string();
    options.dataDir = (temp / "data").string();
    host::Engine engine(options);
    HostApp app;
    const int status = engine.Run(app);
    SetFirstScene(nullptr);
    ASSERT_EQ(status, 0);

    FILE* file = std::fopen(options.audioWav.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    EXPECT_EQ(size, 44 + 29 * 800 * 4);
}

}  // namespace
}  // namespace rinto
