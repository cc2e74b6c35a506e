/*
 * Checks the scene drawn during a download by reading pixels back from the framebuffer. The
 * fixture holds the real download thread at its first request, so the test can call the event
 * methods itself; Update then takes the event over and Draw renders the result on white. The atlas
 * consists of plain coloured sprites, which makes a single pixel enough to tell what is drawn
 * there. The heroine's path is checked separately, without a scene.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "delivery/DownloadFixture.h"
#include "delivery/Downloader2.h"
#include "delivery/HostFixture.h"
#include "storage/File.h"

namespace rinto::test {
namespace {

// She covers 642 units by 0.48, stands there until 0.52 and covers the rest by 1: at 0.76 that is
// 642 + 0.24 / 0.48 x 642 = 963. The turn at 0.5 falls in the pause.
TEST(Downloader2LayoutTest, TheHeroineWalksToTheShopAndOnTurningAtHalfWay) {
    struct Case {
        float p;
        float offset;
        bool returns;
    } cases[] = {
        {0, 0, false},     {0.24f, 321, false}, {0.48f, 642, false}, {0.499f, 642, false},
        {0.5f, 642, true}, {0.52f, 642, true},  {0.76f, 963, true},  {1, 1284, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_NEAR(Downloader2::HeroineOffset(c.p), c.offset, 0.01f);
        EXPECT_EQ(Downloader2::HeroineReturns(c.p), c.returns);
    }
}

// The events are the thread's; here the test plays the thread, against a server that keeps the
// real one waiting for the list.
class Probe : public Downloader2 {
public:
    using Downloader2::Downloader2;
    using Downloader2::OnDownloadBegin;
    using Downloader2::OnDownloadProgress;
    using Downloader2::OnInstallBegin;
};

class Downloader2Test : public HostedTest {
protected:
    void SetUp() override {
        HostedTest::SetUp();
        Downloader::ForgetServerList();
        TestServer::Fault silent;
        silent.kind = TestServer::Fault::kSilent;
        server_.SetFault("GET", "/resources.xml", silent);
    }
    // The task goes first, while the host still exists; the list is forgotten last, when the
    // task's thread can no longer use it.
    void TearDown() override {
        task_.reset();
        HostedTest::TearDown();
        Downloader::ForgetServerList();
    }
    // With the atlas of solid test sprites mounted, or without any.
    Probe& Start(bool withAtlas) {
        if (withAtlas) {
            // The sparkle sprites are fully transparent, so they can't disturb the pixels the
            // tests read.
            WriteArchive(dir_.path().string() + "/first-res.rom",
                         {{"/download.txa", SolidAtlas({{"bg", 0xFF808080},
                                                        {"heroine_ge", 0xFFFF0000},
                                                        {"heroine_rv", 0xFF0000FF},
                                                        {"box", 0xFFFFFFFF},
                                                        {"kirakira1", 0x00000000},
                                                        {"kirakira2", 0x00000000},
                                                        {"gauge", 0xFFFFFF00},
                                                        {"progress", 0xFF00FF00},
                                                        {"kurukuru", 0xFFFFFFFF}})}});
            File::MountArchives({{"first-res", 1}}, dir_.path().string() + "/");
        }
        Downloader::Config config;
        config.patterns = {"*.rom"};
        config.serverURL = server_.BaseURL();
        config.cachesDir = dir_.path().string() + "/caches/";
        task_ = std::make_unique<Probe>(nullptr, config);
        // Until the atlas is read and the thread has started.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server_.Requests().empty() && std::chrono::steady_clock::now() < deadline) {
            task_->Prepare();
            // Zero frames pass here, so the wait uses up none of the second that the spinner test
            // counts.
            task_->Update(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(server_.Requests().size(), 1u) << "the thread starts, atlas or not";
        EXPECT_EQ(task_->HasAtlas(), withAtlas);
        return *task_;
    }
    static uint32_t ScreenPixel(float x, float y) {
        // Test coordinates count down from the top of a 1920 x 1080 stage and GL rows up from the
        // bottom, so y = 820 is read at 260 before scaling to the framebuffer.
        return ReadPixel(int(x * kWidth / 1920), int((1080 - y) * kHeight / 1080));
    }
    void Draw(Probe& task) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        task.Render();
    }

    TestServer server_;
    TempDir dir_{"rinto-dl2"};
    std::unique_ptr<Probe> task_;
};

TEST_F(Downloader2Test, DrawsTheHeroineAndTheBarWhereTheProgressIs) {
    Probe& task = Start(true);
    task.OnDownloadBegin();
    struct Case {
        unsigned long long downloaded;
        uint32_t heroine;  // at the centre of where she should stand
        float heroineX;
    } cases[] = {{25, 0xFFFF0000, 652}, {75, 0xFF0000FF, 1267}};
    // The x values are the heroine's offset plus about 318: 334 + 318 = 652 on the way there and
    // 949 + 318 = 1267 on the way on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downloaded);
        task.OnDownloadProgress(c.downloaded, 100);
        task.Update(1);
        EXPECT_EQ(task.ShownPhase(), 1);
        EXPECT_EQ(task.ShownPercent(), int(c.downloaded));
        Draw(task);
        EXPECT_EQ(ScreenPixel(c.heroineX, 525), c.heroine);
        EXPECT_EQ(ScreenPixel(100, 100), 0xFF808080u) << "the background";
        EXPECT_EQ(ScreenPixel(960, 420), 0xFFFFFFFFu) << "the shop";
        // The bar fills the gauge up to 210 + p x 1501.
        const float end = 210 + float(c.downloaded) / 100 * 1501;
        // At 25 percent the end is at 585, so the points at 555 and 615 must show bar and empty
        // gauge.
        EXPECT_EQ(ScreenPixel(end - 30, 820), 0xFF00FF00u);
        EXPECT_EQ(ScreenPixel(end + 30, 820), 0xFFFFFF00u);
    }
    // Installing: no gauge any more.
    task.OnInstallBegin();
    task.Update(1);
    EXPECT_EQ(task.ShownPhase(), 2);
    Draw(task);
    // The point lay inside the bar before, so the background colour here shows that bar and gauge
    // are gone.
    EXPECT_EQ(ScreenPixel(400, 820), 0xFF808080u);
}

TEST_F(Downloader2Test, SparklesFadeInAroundHalfWayAndOutFromFiftyThree) {
    Probe& task = Start(true);
    task.OnDownloadBegin();
    struct Step {
        unsigned long long percent;
        int frames;
        float alpha;
    } steps[] = {{47, 5, 0}, {48, 3, 0.3f}, {52, 10, 1}, {53, 2, 0.8f}, {50, 1, 0.9f}, {100, 20, 0}};
    // The steps build on each other, alpha moving by 0.1 a frame within 0 to 1: three frames at 48
    // give 0.3, ten at 52 stop at 1, two at 53 lower it to 0.8 and one at 50 raises it to 0.9.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.percent);
        task.OnDownloadProgress(step.percent, 100);
        for (int i = 0; i < step.frames; ++i) task.Update(1);
        EXPECT_NEAR(task.SparkleAlpha(), step.alpha, 1e-4f);
    }
}

TEST_F(Downloader2Test, TheSpinnerComesAfterASecondOfWaiting) {
    Probe& task = Start(true);
    // The clock starts with the thread; 59 frames are not yet a second.
    for (int frame = 0; frame < 59; ++frame) task.Update(1);
    Draw(task);
    EXPECT_EQ(ScreenPixel(20, 20), 0xFFFFFFFFu) << "nothing yet";
    task.Update(1);
    Draw(task);
    const uint32_t dimmed = ScreenPixel(20, 20);
    // The red channel of the white clear colour drops from 255 to about half once the sixtieth
    // frame is counted.
    EXPECT_NEAR(double((dimmed >> 16) & 0xFF), 128.0, 2.0) << std::hex << dimmed;
}

TEST_F(Downloader2Test, WithoutItsAtlasTheDownloadStillRuns) {
    Probe& task = Start(false);
    task.OnDownloadBegin();
    task.OnDownloadProgress(50, 100);
    task.Update(100);
    Draw(task);
    EXPECT_EQ(ScreenPixel(960, 540), 0xFFFFFFFFu) << "no scene is drawn";
}

}  // namespace
}  // namespace rinto::test
