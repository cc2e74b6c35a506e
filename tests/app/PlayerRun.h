// The player in this process, as a scripted headless run: HostApp in a fixed-step engine without
// sound output, with its data directory in a fresh folder, mounting the demo's built archives
// instead of downloading them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/HostApp.h"
#include "base/Settings.h"
#include "host/Engine.h"
#include "rinto/BuildConfig.h"
#include "support/TempDir.h"

namespace rinto::test {

class PlayerRun {
public:
    PlayerRun(const char* prefix, long frames) : temp_(prefix) {
        options.headless = true;
        options.fixedStep = true;
        options.audio = false;
        options.frames = frames;
        options.dataDir = (temp_ / "data").string();
        Settings::Override("asset-dir", RINTO_DEFAULT_ASSET_DIR);
    }
    ~PlayerRun() { Settings::ResetOverrides(); }

    // Makes `text` the run's input script.
    void Script(const char* text) {
        options.inputFile = (temp_ / "input.txt").string();
        FILE* file = std::fopen(options.inputFile.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    }

    // The exit status. `afterLaunch` runs once the application has launched, before the first
    // frame (to switch to a scene of the test, to post a probe); false fails the launch.
    int Run(std::function<bool()> afterLaunch = {}) {
        host::Engine engine(options);
        Listener listener(std::move(afterLaunch));
        return engine.Run(listener);
    }

    const TempDir& Temp() const { return temp_; }

    host::RunOptions options;

private:
    struct Listener : host::AppListener {
        explicit Listener(std::function<bool()> afterLaunch) : afterLaunch(std::move(afterLaunch)) {}
        host::ContextAttributes OnContextAttributes() override { return app.OnContextAttributes(); }
        bool OnLaunch() override { return app.OnLaunch() && (!afterLaunch || afterLaunch()); }
        void OnEnterBackground() override { app.OnEnterBackground(); }
        void OnEnterForeground() override { app.OnEnterForeground(); }

        HostApp app;
        std::function<bool()> afterLaunch;
    };

    TempDir temp_;
};

}  // namespace rinto::test
