/*
 * Checks the choice of render resolution and the life of scenes within the host's frame.
 * ChangeScene only stores a factory; the host scene's next Update deletes the old scene, builds
 * the new one and then updates and renders it, and Draw puts the result on the screen. Traced
 * scenes write each step to a shared list, which the tests clear and compare. Further tests cover
 * touch input, calls without a frame and a start-up that fails on a broken shader.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/Application.h"
#include "app/HostScene.h"
#include "app/Pad.h"
#include "graphics/Shaders.h"
#include "save/SaveData.h"
#include "support/GLTest.h"

namespace rinto {
namespace {

// The picture is fitted into the frame at 16:9 and capped at 960 x 540, with fractions rounded up:
// a height of 400 gives 711.1, so 712 wide.
TEST(HostSceneDisplayTest, ResolutionTable) {
    struct Case {
        float frameWidth, frameHeight;
        int maxTexture;
        uint32_t width, height;
        int level;
        // Belongs to the level and is not worked out from the width: 712, 720 and 800 wide are all
        // level 1 with 2.4, while 801 is level 2 with 2.0, although 1920 / 801 is nearly 2.4.
        float scale;
        const char* folder;
        float contentScale;
    } cases[] = {
        {2560, 1600, 16384, 960, 540, 2, 2.0f, "medium", 2.0f / 3.0f},
        {800, 480, 16384, 800, 450, 1, 2.4f, "medium", 2.0f / 3.0f},
        {640, 360, 16384, 640, 360, 0, 3.0f, "small", 1.0f / 3.0f},
        // Taller than 16:9: the width decides; wider: the height does.
        {720, 1280, 16384, 720, 405, 1, 2.4f, "medium", 2.0f / 3.0f},
        {1000, 400, 16384, 712, 400, 1, 2.4f, "medium", 2.0f / 3.0f},
        // The texture limit clamps the frame before anything else.
        {4000, 4000, 512, 512, 288, 0, 3.0f, "small", 1.0f / 3.0f},
        {801, 451, 16384, 801, 451, 2, 2.0f, "medium", 2.0f / 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << " x " << c.frameHeight);
        const HostScene::Display display =
            HostScene::ComputeDisplay(1920, 1080, c.frameWidth, c.frameHeight, c.maxTexture);
        EXPECT_EQ(display.width, c.width);
        EXPECT_EQ(display.height, c.height);
        EXPECT_EQ(display.resolutionLevel, c.level);
        EXPECT_FLOAT_EQ(display.resolutionScale, c.scale);
        EXPECT_STREQ(display.folder, c.folder);
        EXPECT_FLOAT_EQ(display.contentScale, c.contentScale);
    }
}

// Records what the frame does with scenes, in order.
std::vector<std::string> g_sceneTrace;

class TracedScene : public Scene {
public:
    explicit TracedScene(std::string name) : name_(std::move(name)) {
        g_sceneTrace.push_back("new " + name_);
    }
    ~TracedScene() override { g_sceneTrace.push_back("delete " + name_); }
    void Update(float frames) override {
        lastFrames = frames;
        g_sceneTrace.push_back("update " + name_);
    }
    void Render() override { g_sceneTrace.push_back("render " + name_); }
    // Static because the application builds and owns the scene, so the tests hold no pointer to
    // it. It stays -1 until a first update.
    static inline float lastFrames = -1;

private:
    std::string name_;
};

// The factory keeps the pointer, not the text, so the name must outlive it; the callers pass
// literals. "new" enters the trace only when the factory is run.
SceneFactory Traced(const char* name) {
    return [name] { return new TracedScene(name); };
}

class ApplicationTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        g_sceneTrace.clear();
        scene_ = std::make_unique<HostScene>();
        ASSERT_TRUE(scene_->Initialize(1920, 1080, 960, 540));
    }
    void TearDown() override {
        scene_.reset();
        EXPECT_EQ(g_frameTex, nullptr);
        EXPECT_EQ(HostScene::_instance, nullptr);
    }
    std::unique_ptr<HostScene> scene_;
};

TEST_F(ApplicationTest, SecondChangeSceneOfAFrameWinsAndOldSceneGoesFirst) {
    ChangeScene(Traced("A"));
    scene_->Update(1.0 / 60);
    g_sceneTrace.clear();

    ChangeScene(Traced("B"));
    ChangeScene(Traced("C"));
    EXPECT_EQ(g_sceneTrace, std::vector<std::string>{}) << "nothing happens before the next update";
    scene_->Update(1.0 / 60);
    // B is never built, because the second request replaces the first. A goes before C exists, so
    // the two are never alive together.
    EXPECT_EQ(g_sceneTrace, (std::vector<std::string>{"delete A", "new C", "update C", "render C"}));
    EXPECT_FALSE(g_nextScene);

    g_sceneTrace.clear();
    scene_.reset();
    EXPECT_EQ(g_sceneTrace, std::vector<std::string>{"delete C"});
}

TEST_F(ApplicationTest, SwitchAskedForWhileBuildingASceneHappensNextFrame) {
    // The stored request has to be taken out before the factory runs. Cleared afterwards, it would
    // take the request for B with it.
    ChangeScene([] {
        ChangeScene(Traced("B"));
        return new TracedScene("A");
    });
    scene_->Update(1.0 / 60);
    scene_->Update(1.0 / 60);
    EXPECT_EQ(g_sceneTrace, (std::vector<std::string>{"new A", "update A", "render A", "delete A", "new B",
                                                      "update B", "render B"}));
}

TEST_F(ApplicationTest, FrameDeltaIsCutToFiveFrames) {
    ChangeScene(Traced("A"));
    // Half a second is 30 frames at 60 per second and is cut to 5; elapsedSeconds still counts the
    // full time.
    scene_->Update(0.5);
    EXPECT_FLOAT_EQ(TracedScene::lastFrames, 5.0f);
    EXPECT_DOUBLE_EQ(scene_->elapsedSeconds, 0.5);
    scene_->Update(2.0 / 60);
    EXPECT_NEAR(TracedScene::lastFrames, 2.0f, 1e-4);
}

TEST_F(ApplicationTest, PlayTimeCountsUpdatesNotFramesAndStopsAtItsMaximum) {
    ASSERT_NE(g_saveData, nullptr);
    g_saveData->playTime = 10;
    // One long and one normal update add 1 each, so 10 becomes 12. At 0xFFFFFFFF the counter stays
    // put instead of wrapping to 0.
    scene_->Update(0.5);
    scene_->Update(1.0 / 60);
    EXPECT_EQ(g_saveData->playTime, 12u);
    g_saveData->playTime = 0xFFFFFFFFu;
    scene_->Update(1.0 / 60);
    EXPECT_EQ(g_saveData->playTime, 0xFFFFFFFFu);
}

TEST_F(ApplicationTest, FrameIsDrawnUprightToTheScreen) {
    // A scene that paints the top half of the logical screen red.
    struct TopHalf : Scene {
        void Update(float) override {}
        void Render() override {
            glEnable(GL_SCISSOR_TEST);
            // Row 0 of the frame texture is the top of the picture, so rows 0 to 269 of 540 are
            // its upper half; Draw has to turn this over for the window.
            glScissor(0, 0, 960, 270);
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
    };
    ChangeScene([] { return new TopHalf(); });
    scene_->Update(1.0 / 60);
    scene_->Draw();
    // GL rows count from the bottom of the window: the top of the frame must land at the top.
    EXPECT_EQ(ReadPixel(kWidth / 2, kHeight - 8), 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(kWidth / 2, 8), 0xFF000000u);
}

TEST_F(ApplicationTest, TouchesKeepOnlyTheFirstFingerInLogicalCoordinates) {
    // Host touches count y from the bottom: 1080 - 879.8 is 200.2. The pad drops the fractions, so
    // 100.7 and 200.2 become 100 and 200.
    host::Touch first{0, 100.7f, 1080 - 200.2f};
    host::Touch second{1, 500, 500};
    scene_->DispatchTouch(host::TouchPhase::Began, first);
    scene_->DispatchTouch(host::TouchPhase::Began, second);
    scene_->DispatchTouch(host::TouchPhase::Moved, second);
    scene_->DispatchTouch(host::TouchPhase::Ended, second);
    scene_->Update(1.0 / 60);
    ASSERT_EQ(Pad::GetTouchCount(), 1u);
    Pad::TouchData touch = Pad::GetTouchDataByIndex(0);
    EXPECT_EQ(touch.state, Pad::STATE_BEGAN);
    EXPECT_EQ(touch.x, 100);
    EXPECT_EQ(touch.y, 200);
    scene_->DispatchTouch(host::TouchPhase::Cancelled, first);
    scene_->Update(1.0 / 60);
    touch = Pad::GetTouchDataByIndex(0);
    EXPECT_EQ(touch.state, Pad::STATE_CANCELLED);
    EXPECT_EQ(touch.x, 100);
}

TEST_F(ApplicationTest, UpdateWithoutFrameIsIgnored) {
    scene_.reset();
    g_sceneTrace.clear();
    ChangeScene(Traced("A"));
    ApplicationUpdate(1);
    ApplicationRender();
    EXPECT_TRUE(g_sceneTrace.empty());
    // The ignored update left the request in place, so it is dropped here before another test's
    // first update would build the scene.
    g_nextScene = nullptr;
}

class ShaderFailureTest : public test::GLTest {};

TEST_F(ShaderFailureTest, BrokenProgramShowsTheLogAndStopsStartUp) {
    Shaders::SetSourceOverride("clear_frag", "#version 100\nthis does not compile;\n");
    auto scene = std::make_unique<HostScene>();
    const bool created = scene->Initialize(1920, 1080, 960, 540);
    // Removed before the checks, so that a failing one cannot leave the broken source behind for
    // later tests.
    Shaders::SetSourceOverride("clear_frag", nullptr);

    EXPECT_FALSE(created);
    EXPECT_FALSE(scene->UpdateScheduled());
    EXPECT_EQ(g_frameTex, nullptr);
    // The failure screen: a black layer and a scrolling view with the log in it.
    ASSERT_EQ(scene->Root().Children().size(), 2u);
    const host::Widget& panel = *scene->Root().Children()[1];
    EXPECT_EQ(panel.Width(), 1920);
    EXPECT_EQ(panel.Height(), 1080);
    ASSERT_EQ(panel.Children().size(), 1u);
    EXPECT_GT(panel.Children()[0]->Height(), 40);

    // The frame calls that arrive anyway are ignored.
    scene->Update(1.0 / 60);
    scene->Draw();
    scene.reset();

    auto healthy = std::make_unique<HostScene>();
    EXPECT_TRUE(healthy->Initialize(1920, 1080, 960, 540));
    EXPECT_TRUE(healthy->Root().Children().empty());
}

}  // namespace
}  // namespace rinto
