// A story scene on the headless GL context: save data, the document folder, stories compiled from
// text into g_script, and frames that update the scene and draw it into a 960 x 540 target, as
// the application does. Commands can be built into the running story's context (StartWaiting,
// RunOnce, Play). No archives are mounted here (DemoSceneFixture mounts the demo's).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adv/ADV.h"
#include "adv/Context.h"
#include "adv/GameState.h"
#include "app/FrameBuffer.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "support/TempDir.h"

namespace rinto::test {

class SceneFixture : public RenderFixture {
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 540;

protected:
    void SetUp() override;
    void TearDown() override;

    // A new game of the story in `source` (which must compile).
    void StartStory(const std::string& source);
    void Start(const GameData& data);
    // One frame of the application: update, then draw into the target.
    void Frame();
    // Frames until `done`; false after `maxFrames`. Frames while a loader's worker replays give
    // it time.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 3000);
    // Frames until the scene has its context and nothing dissolves, and one frame more in which
    // the context runs.
    bool RunUntilPlaying();
    // Frames until the current command is a T.
    template <class T>
    bool RunUntilCommand(int maxFrames = 3000) {
        return RunUntil([this] { return Current<T>() != nullptr; }, maxFrames);
    }
    template <class T>
    T* Current() {
        ADV::Context* context = scene_ ? scene_->GetContext() : nullptr;
        return context ? dynamic_cast<T*>(context->GetCommand()) : nullptr;
    }

    // A new game of a story that only waits, after the tables in `tables`, playing: commands
    // built into its context by RunOnce and Play run as if the story held them there.
    void StartWaiting(const std::string& tables);
    // Decodes the command now and plays its first Run, then drops it: for commands that finish
    // in their first frame.
    template <class T, class Args>
    int RunOnce(const Args& args) {
        T* command = Context()->Build<T>(scene_.get(), args);
        const int done = command->Run();
        Context()->DestroyCommand();
        return done;
    }
    // Decodes the command now and steps frames until it has finished (the story's machine has
    // gone on): the frames it took, -1 after `maxFrames`. `eachFrame` runs before each frame.
    template <class T, class Args>
    int Play(const Args& args, int maxFrames = 900, const std::function<void(int frame)>& eachFrame = {}) {
        Context()->Build<T>(scene_.get(), args);
        const uint64_t instructions = Context()->GetInstructionCount();
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (Context()->GetInstructionCount() != instructions) return frame;
            if (eachFrame) eachFrame(frame);
            Frame();
        }
        return Context()->GetInstructionCount() != instructions ? maxFrames : -1;
    }
    // Skip mode on or off, with every message counting as read.
    void Skipping(bool on);

    ADV::Context* Context() { return scene_->GetContext(); }
    ADV::GameState& State() { return scene_->GetContext()->GetState(); }
    // The live layer of an id, on the page it addresses or on `page`.
    Layer* LayerOf(int id, int page);
    Layer* LayerOf(int id);

    // The pixels of a render target, top row first, as 0xAARRGGBB.
    static std::vector<uint32_t> ReadTexture(const RenderTexture& texture);

    std::unique_ptr<ADV> scene_;
    std::unique_ptr<RenderTexture> target_;
    std::unique_ptr<DepthStencil> depth_;
    std::unique_ptr<FrameBuffer> framebuffer_;
    TempDir dataDir_{"rinto-adv"};
};

}  // namespace rinto::test
