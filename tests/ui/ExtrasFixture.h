// The world of the extras scenes: a data folder, save data, a scenario built in the test, an
// archive of pictures when a test mounts one, and a small target with a stencil to draw into.
// Each frame runs the pad and the scene the way the application does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InputSteps.h"
#include "RomWriter.h"
#include "app/Application.h"
#include "app/Scene.h"
#include "app/TouchFixture.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "host/AppServices.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "snr/SnrWriter.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "support/TempDir.h"

namespace rinto::test {

class ExtrasFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(host::AppServices::Configure(dir_.path().string(), false));
        File::Initialize();
        CachedFile::Initialize();
        g_saveData = std::make_unique<SaveData>();
        target_ = std::make_unique<RenderTexture>(480, 270);
        depth_ = std::make_unique<DepthStencil>(480, 270);
    }
    void TearDown() override {
        scene_.reset();
        g_nextScene = nullptr;
        g_saveData.reset();
        g_script.reset();
        depth_.reset();
        target_.reset();
        CachedFile::Finalize();
        File::Finalize();
        RenderFixture::TearDown();
    }

    void LoadScript(const tool::snr::SnrWriter& writer) {
        writer_bytes_ = writer.Build();
        g_script =
            std::make_unique<Script>(writer_bytes_.data(), static_cast<uint32_t>(writer_bytes_.size()));
    }
    // One archive holding `files` (archive path → bytes).
    void Mount(const std::map<std::string, std::vector<uint8_t>>& files) {
        tool::RomWriter writer;
        std::string error;
        for (const auto& [path, bytes] : files) ASSERT_TRUE(writer.AddFile(path, bytes, error)) << error;
        ASSERT_TRUE(
            writer.Write((dir_.path() / "extras.rom").string(), tool::RomWriter::kDefaultUnitBytes, error))
            << error;
        File::MountArchives({{"extras", 0}}, dir_.path().string() + "/");
    }

    void Frame() {
        touch_.Frame(16);
        scene_->Update(1);
        BindTarget(*target_, depth_.get());
        scene_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
        ++frames_;
    }
    template <class Done>
    bool RunUntil(Done done, int limit = 400) {
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
    // Files come through the archive reader thread, which a busy machine may starve for a while:
    // wait by the clock, not by a count of frames.
    template <class Done>
    bool RunUntilLoaded(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void Tap(int x, int y) {
        TapAt(touch_, Point(static_cast<float>(x), static_cast<float>(y)), [this] { Frame(); });
    }
    void Press(host::Key key) {
        PressKey(touch_, key, [this] { Frame(); });
    }
    // A drag from (x, y) by (dx, dy) over `steps` frames, held still before the release so that
    // it does not fling.
    void Drag(int x, int y, int dx, int dy, int steps) {
        touch_.Touch(host::TouchPhase::Began, x, y);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            touch_.Touch(host::TouchPhase::Moved, x + dx * i / steps, y + dy * i / steps);
            Frame();
        }
        for (int i = 0; i < 10; ++i) Frame();
        touch_.Touch(host::TouchPhase::Ended, x + dx, y + dy);
        Frame();
    }

    TempDir dir_{"rinto-extras"};
    TouchDriver touch_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depth_;
    std::vector<uint8_t> writer_bytes_;
    int frames_ = 0;
};

}  // namespace rinto::test
