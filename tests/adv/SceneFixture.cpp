/*
 * Drives one story scene on the headless GL context, from compiled source to drawn pixels. Each
 * story start replaces the global script and the scene; frames then update that scene and draw it
 * into the fixture's target, and the waiting helpers repeat frames until a condition holds. SetUp
 * must come first, since it creates the save data and GL objects the rest relies on.
 */
#include "SceneFixture.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <thread>

#include "StoryFixture.h"
#include "adv/StoryAutomation.h"
#include "adv/commands/WAIT.h"
#include "host/AppServices.h"
#include "layers/LayerGroup.h"
#include "save/SaveData.h"

namespace rinto::test {

void SceneFixture::SetUp() {
    RenderFixture::SetUp();
    ASSERT_TRUE(host::AppServices::Configure(dataDir_.path().string(), false));
    StoryAutomation::Reset();
    g_saveData = std::make_unique<SaveData>();
    target_ = std::make_unique<RenderTexture>(kWidth, kHeight);
    depth_ = std::make_unique<DepthStencil>(kWidth, kHeight);
    framebuffer_ = std::make_unique<FrameBuffer>();
}

// The scene goes first, while the script and save data it plays from still exist; the GL objects
// go before the base fixture's teardown.
void SceneFixture::TearDown() {
    scene_.reset();
    g_script.reset();
    g_saveData.reset();
    StoryAutomation::Reset();
    framebuffer_.reset();
    depth_.reset();
    target_.reset();
    RenderFixture::TearDown();
}

void SceneFixture::StartStory(const std::string& source) {
    g_script = CompileStory(source);
    ASSERT_TRUE(g_script);
    Start(ADV::NewGameData(0));
}

// The jump back to the label renews the wait every 30000 frames, so the story never runs out. The
// tables stand before the label and are not repeated.
void SceneFixture::StartWaiting(const std::string& tables) {
    StartStory(tables + "\nloop:\nWAIT frames=30000\ngoto loop\n");
    ASSERT_TRUE(RunUntilPlaying());
    ASSERT_NE(Current<ADV::WAIT>(), nullptr);
}

void SceneFixture::Skipping(bool on) {
    g_saveData->config.skipReadOnly = 0;
    scene_->SetModeBits(on ? ADV::MODE_SKIP : 0);
}

void SceneFixture::Start(const GameData& data) {
    // make_unique alone would build the new scene while the old one still lived.
    scene_.reset();
    scene_ = std::make_unique<ADV>(data);
}

void SceneFixture::Frame() {
    scene_->Update(1);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_->GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->GetTexture(), 0);
    depth_->Attach();
    // The size comes from the target, so a fixture that swaps in a 480 x 270 one still fills it.
    glViewport(0, 0, static_cast<GLsizei>(target_->GetWidth()), static_cast<GLsizei>(target_->GetHeight()));
    scene_->Render();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ResetState();
}

bool SceneFixture::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        // A loader's worker replays while the scene has no context.
        if (!scene_->GetContext() && scene_->GetTaskPool().TaskCount() > 0) {
            // Without the pause, fast frames could use up maxFrames before the worker finishes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Frame();
    }
    // The last frame may have met the condition, so it is tested once more.
    return done();
}

bool SceneFixture::RunUntilPlaying() {
    if (!RunUntil([this] { return scene_->GetContext() && !scene_->GetDissolver().IsBusy(); })) return false;
    // The context is handed over after this frame's commands ran: its first one runs now.
    Frame();
    return true;
}

Layer* SceneFixture::LayerOf(int id, int page) {
    const int slot = State().allocator.Find(id);
    // An id without a slot gives null.
    return slot < 0 ? nullptr : scene_->GetLayer(page, slot);
}

Layer* SceneFixture::LayerOf(int id) {
    return LayerOf(id, State().pageOfId[id]);
}

std::vector<uint32_t> SceneFixture::ReadTexture(const RenderTexture& texture) {
    FrameBuffer framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GetTexture(), 0);
    const int width = static_cast<int>(texture.GetWidth());
    const int height = static_cast<int>(texture.GetHeight());
    // Texture targets hold the top row in row 0, so GL's bottom-up read is top row first here.
    std::vector<uint32_t> pixels = ReadPixels(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return pixels;
}

}  // namespace rinto::test
