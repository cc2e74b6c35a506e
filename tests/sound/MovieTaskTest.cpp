/*
 * Steps MovieTask one frame at a time on a LoggedMovie, so that each test reads from the MovieLog
 * what the task did and when. The expected course is 20 frames of cover, the movie, then 20 frames
 * of uncovering, after which the task is killed and onEnd has been counted once. A MovieLog must
 * be declared before its task, because the movie still writes to it when destroyed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/RenderFixture.h"
#include "graphics/RenderTexture.h"
#include "save/SaveData.h"
#include "sound/MovieFixture.h"
#include "sound/MovieTask.h"

namespace rinto {
namespace {

using test::LoggedMovie;
using test::MovieLog;

class MovieTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_saveData = std::make_unique<SaveData>();
        g_saveData->config.bgmVolume = 40;
    }
    void TearDown() override { g_saveData.reset(); }

    std::unique_ptr<MovieTask> Make(MovieLog* log) {
        MovieTask::Options options;
        options.onEnd = [this] { ++ends_; };
        return std::make_unique<MovieTask>(std::make_shared<LoggedMovie>(log), options);
    }
    static void Run(MovieTask& task, int frames) {
        for (int i = 0; i < frames; ++i) task.Update(1);
    }

    int ends_ = 0;
};

TEST_F(MovieTaskTest, CoversThenPlaysAtTheMusicVolumeThenUncoversWhenTheMovieEnds) {
    MovieLog log;
    auto task = Make(&log);
    EXPECT_FALSE(task->UI(true));
    Run(*task, 19);
    EXPECT_EQ(log.starts, 0);
    EXPECT_FLOAT_EQ(log.volume, 0.4f);
    Run(*task, 1);
    EXPECT_EQ(log.starts, 1);
    EXPECT_TRUE(task->IsPlayingMovie());
    Run(*task, 100);
    EXPECT_FLOAT_EQ(log.volume, 0.4f);
    // The movie is updated under the cover too: 19 + 1 + 100 = 120.
    EXPECT_EQ(log.updates, 120);
    log.playing = false;
    Run(*task, 1);
    EXPECT_EQ(log.stops, 1);
    Run(*task, 19);
    EXPECT_FALSE(task->IsKilled());
    Run(*task, 1);
    EXPECT_TRUE(task->IsKilled());
    EXPECT_EQ(ends_, 1);
    Run(*task, 5);
    EXPECT_EQ(ends_, 1);
}

TEST_F(MovieTaskTest, ASkipFadesPictureAndSoundOutTogetherBeforeItEnds) {
    MovieLog log;
    auto task = Make(&log);
    // A skip before the movie has started is ignored: the movie is playing after the 20 cover
    // frames.
    task->Skip();
    Run(*task, 20);
    EXPECT_TRUE(task->IsPlayingMovie());
    task->Skip();
    Run(*task, 15);
    // The fade takes 30 frames, so 15 of them leave half of the 0.4 setting.
    EXPECT_NEAR(log.volume, 0.2f, 1e-5);
    EXPECT_EQ(log.stops, 0);
    Run(*task, 15);
    EXPECT_EQ(log.stops, 1);
    Run(*task, 20);
    EXPECT_TRUE(task->IsKilled());
    EXPECT_EQ(ends_, 1);
}

TEST_F(MovieTaskTest, AMovieThatCannotPlayOnlyShowsTheCover) {
    MovieLog log;
    log.playing = false;
    auto task = Make(&log);
    // 20 frames of cover, 1 to find that nothing plays, 20 to uncover.
    Run(*task, 41);
    EXPECT_TRUE(task->IsKilled());
    EXPECT_EQ(ends_, 1);
}

class MovieTaskRenderTest : public test::RenderFixture {};

TEST_F(MovieTaskRenderTest, TheCoverDarkensTheSceneAndThePictureFillsTheScreen) {
    g_saveData = std::make_unique<SaveData>();
    RenderTexture target(192, 108);
    const GLuint picture = MakeTexture(2, 2, {0xFF30C060, 0xFF30C060, 0xFF30C060, 0xFF30C060});
    MovieLog log;
    log.texture = picture;
    MovieTask task(std::make_shared<LoggedMovie>(&log), MovieTask::Options());
    // Halfway through the cover the grey 0x80 is down to 0x40; from frame 20 on the picture hides
    // the scene.
    struct Step {
        int frames;
        uint32_t expected;
    } steps[] = {{10, 0xFF404040}, {10, 0xFF30C060}, {1, 0xFF30C060}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frames);
        for (int i = 0; i < step.frames; ++i) task.Update(1);
        target.ClearBits(0xFF808080);
        BindTarget(target);
        task.Render();
        EXPECT_PRED3(Near, ReadPixel(96, 54), step.expected, 3) << Hex(ReadPixel(96, 54));
    }
    glDeleteTextures(1, &picture);
    g_saveData.reset();
}

}  // namespace
}  // namespace rinto
