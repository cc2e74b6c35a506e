/*
 * Runs SimpleDownloader against a local TestServer and checks what its panel shows and when it
 * ends. The fixture builds the task, and the tests call Update themselves, as a frame loop would,
 * until a condition holds. The argument of Update moves the task's waiting clock, so passing 0
 * lets the transfer advance without time passing on screen. Two tasks in one test share the caches
 * folder, so the second finds what the first installed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "delivery/DownloadFixture.h"
#include "delivery/HostFixture.h"
#include "delivery/SimpleDownloader.h"
#include "host/ButtonWidget.h"

namespace rinto::test {
namespace {

class SimpleDownloaderTest : public HostedTest {
protected:
    // The remembered server list is not tied to one downloader. Without forgetting it, a list from
    // an earlier test could stand in for the request this test expects.
    void SetUp() override {
        HostedTest::SetUp();
        Downloader::ForgetServerList();
        server_.SetFile("/a.rom", "archive a");
        server_.SetFile("/resources.xml", ServerList({{"a.rom", "a.rom", "1", ""}}));
    }
    // The task goes first, while the host that the base class takes down still exists.
    void TearDown() override {
        task_.reset();
        Downloader::ForgetServerList();
        HostedTest::TearDown();
    }
    // The assignment destroys the previous downloader, so a reference from an earlier Start() must
    // not be used afterwards. finished_ is not reset here; a test that starts twice does that
    // itself.
    SimpleDownloader& Start() {
        Downloader::Config config;
        config.patterns = {"*.rom"};
        config.serverURL = server_.BaseURL();
        config.cachesDir = caches_.path().string() + "/";
        config.resolutionLevel = 2;
        config.limits.minInstallMs = 0;
        task_ = std::make_unique<SimpleDownloader>([this] { finished_ = true; }, config);
        return *task_;
    }
    // Updates without letting the waiting clock run, until `done` holds.
    template <typename Done>
    void PumpUntil(Done done) {
        // The 30 seconds are real time and only bound a hang; normally the loop ends as soon as
        // done() holds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            task_->Update(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // done() is called once more here, so it must bear repeated calls. A failed assertion
        // leaves only this helper, and the test body goes on.
        ASSERT_TRUE(done());
    }

    TestServer server_;
    TempDir caches_{"rinto-caches"};
    // Declared after the server and the folder, so it would be destroyed before them even without
    // TearDown.
    std::unique_ptr<SimpleDownloader> task_;
    bool finished_ = false;
};

TEST_F(SimpleDownloaderTest, AQuietFirstSecondShowsNothingThenAPlainMessage) {
    TestServer::Fault silent;
    silent.kind = TestServer::Fault::kSilent;
    server_.SetFault("GET", "/resources.xml", silent);
    SimpleDownloader& task = Start();
    server_.WaitForRequest("GET", "/resources.xml");
    // Frames 1 to 59 must show nothing; the 60th Update, after the loop, brings the message.
    for (int frame = 1; frame < 60; ++frame) {
        task.Update(1);
        ASSERT_FALSE(task.Panel().Shown()) << "frame " << frame;
    }
    task.Update(1);
    EXPECT_EQ(task.Panel().MessageText(), SimpleDownloader::kDownloading);
    EXPECT_TRUE(task.Panel().Buttons().empty());
    EXPECT_FALSE(task.UI(true)) << "modal";
}

TEST_F(SimpleDownloaderTest, NothingToFetchCompletesWithoutAnyView) {
    {
        // This first run installs a.rom, so the second one below has nothing left to fetch.
        SimpleDownloader& first = Start();
        PumpUntil([&] { return first.IsKilled(); });
    }
    finished_ = false;
    SimpleDownloader& task = Start();
    PumpUntil([&] {
        // Checked inside the condition, so the panel is looked at after every Update and not just
        // at the end.
        EXPECT_FALSE(task.Panel().Shown());
        return task.IsKilled();
    });
    EXPECT_TRUE(finished_);
}

TEST_F(SimpleDownloaderTest, AFailureOffersARetryThatRunsAfterTheTouch) {
    TestServer::Fault missing;
    missing.status = 404;
    server_.SetFault("GET", "/resources.xml", missing);
    SimpleDownloader& task = Start();
    PumpUntil([&] { return !task.Panel().Buttons().empty(); });
    // rfind with position 0 tests for a prefix: the message must begin with the server error text,
    // whatever detail follows.
    EXPECT_EQ(task.Panel().MessageText().rfind(Downloader::ServerError(""), 0), 0u);
    ASSERT_EQ(task.Panel().Buttons().size(), 1u) << "no installation to start with";

    server_.ClearFaults();
    Tap(*task.Panel().Buttons()[0]);
    EXPECT_TRUE(task.Panel().Shown()) << "the button is still there while its touch is handled";
    // The tap alone changes nothing visible; the retry runs in the following updates.
    PumpUntil([&] { return task.IsKilled(); });
    EXPECT_TRUE(finished_);
    EXPECT_FALSE(task.Panel().Shown());
}

TEST_F(SimpleDownloaderTest, AnUnreachableServerLetsACompleteInstallationStart) {
    {
        SimpleDownloader& first = Start();
        PumpUntil([&] { return first.IsKilled(); });
    }
    // Makes the second task ask the server again and so meet the 503.
    Downloader::ForgetServerList();
    server_.ClearRequests();
    finished_ = false;
    TestServer::Fault down;
    down.status = 503;
    server_.SetFault("GET", "/resources.xml", down);
    SimpleDownloader& task = Start();
    // With a complete installation there is a second button besides the retry, and it starts the
    // game with the files already there.
    PumpUntil([&] { return task.Panel().Buttons().size() == 2; });
    Tap(*task.Panel().Buttons()[1]);
    task.Update(0);
    EXPECT_TRUE(task.IsKilled());
    EXPECT_TRUE(finished_);
    EXPECT_FALSE(task.Panel().Shown());
    // The requests were cleared after the first run, so this one entry is all the second task
    // sent.
    EXPECT_EQ(server_.Requests(), std::vector<std::string>{"GET /resources.xml"}) << "nothing fetched";
}

TEST_F(SimpleDownloaderTest, ContentForANewerApplicationShowsAMessageWithoutButtons) {
    server_.SetFile("/resources.xml", ServerList({{"a.rom", "a.rom", "1", ""}}, "99"));
    SimpleDownloader& task = Start();
    PumpUntil([&] { return task.Panel().Shown(); });
    EXPECT_EQ(task.Panel().MessageText(), Downloader::kAppVersionMessage);
    EXPECT_TRUE(task.Panel().Buttons().empty());
    EXPECT_FALSE(task.IsKilled());
}

TEST_F(SimpleDownloaderTest, DownloadingShowsTheProgressViewWithTheCounts) {
    TestServer::Fault stall;
    stall.kind = TestServer::Fault::kStall;
    stall.afterBytes = 4;  // and nothing more until the server stops
    server_.SetFault("GET", "/a.rom", stall);
    SimpleDownloader& task = Start();
    server_.WaitForRequest("GET", "/a.rom");
    // Four of the nine bytes of "archive a" arrive before the stall, enough to take the bar past
    // 5.
    PumpUntil([&] { return task.Panel().BarPercent() > 5; });
    EXPECT_EQ(task.Panel().MessageText(), SimpleDownloader::kDownloading);
    // The counts are in whole megabytes, so a few bytes show as 0.
    EXPECT_EQ(task.Panel().SizeText(), "(0/0MB)");
}

}  // namespace
}  // namespace rinto::test
