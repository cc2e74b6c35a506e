// The demo game's story before release: every route explored with every asset it names found in
// the demo's archives, and every route played with its saves and loads proven. Skipped while the
// demo's archives hold no story. Playing the routes is a whole play-through of the demo, in a
// small window with the check's own fast text and no voices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "rinto/BuildConfig.h"
#include "storage/File.h"
#include "storage/Mount.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// "/main.snr" as the game reads it, patches first; empty when no archive holds it.
std::vector<char> DemoStory(const std::string& archives) {
    std::vector<char> bytes;
    File::Initialize();
    MountAll(archives);
    {
        File::HandleRef handle("/main.snr", false);
        if (handle.IsOpen()) {
            bytes.resize(handle.Size());
            u32 got = 0;
            if (handle.ReadSync(bytes.data(), static_cast<u32>(bytes.size()), got) != File::WAIT_DONE ||
                got != bytes.size())
                bytes.clear();
        }
    }
    File::Finalize();
    return bytes;
}

// The demo's story, or a skip when its archives hold none yet.
class DemoRoutesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(fs::path(archives_) / "first-common.rom")) << "build rinto-game-assets first";
        const std::vector<char> story = DemoStory(archives_);
        if (story.empty()) GTEST_SKIP() << "the demo's archives hold no /main.snr yet";
        temp_ = std::make_unique<TempDir>("rinto-demo-routes");
        snr_ = temp_->path() / "main.snr";
        std::ofstream(snr_, std::ios::binary).write(story.data(), static_cast<std::streamsize>(story.size()));
    }

    const std::string archives_ = RINTO_DEFAULT_ASSET_DIR;
    std::unique_ptr<TempDir> temp_;
    fs::path snr_;
};

TEST_F(DemoRoutesTest, EveryRouteOfTheDemoStoryHasItsAssets) {
    testing::internal::CaptureStdout();
    const int status = RunToolCommand({"route", snr_.string(), "--archives", archives_});
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("error:"), std::string::npos) << report;
    EXPECT_EQ(report.find("--max-routes"), std::string::npos) << report;
}

TEST_F(DemoRoutesTest, EveryRouteOfTheDemoStoryRebuildsAsPlayed) {
    // The check compares layer properties, not pixels: a small window plays it faster.
    const std::string command = std::string(RINTO_BINARY_DIR) +
                                "/rinto-game --headless --size 320x180 --frames 2000000 --data-dir " +
                                (temp_->path() / "data").string() + " --set asset-dir=" + archives_ +
                                " --log " + (temp_->path() / "log.txt").string() + " --route-all > " +
                                (temp_->path() / "out.txt").string() + " 2>&1";
    const int played = std::system(command.c_str());
    std::ifstream out(temp_->path() / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(played) && WEXITSTATUS(played) == 0) << text;
    // The check's fast settings are its own: the player's come back before the save.
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunToolCommand({"save", "dump", (temp_->path() / "data" / "Documents" / "SAVEDATA").string()}),
              0);
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("config.textSpeed = 70\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("config.voiceMask = 0xffffffff\n"), std::string::npos) << dump;
}

}  // namespace
}  // namespace rinto::test
