// The demo game's story before release: every route explored with every asset it names found in
// the demo's archives, and every route played with its saves and loads proven. Skipped while the
// demo's archives hold no story.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST(DemoRoutesTest, EveryRouteOfTheDemoStoryHasItsAssetsAndRebuildsAsPlayed) {
    const std::string archives = RINTO_DEFAULT_ASSET_DIR;
    ASSERT_TRUE(fs::exists(fs::path(archives) / "first-common.rom")) << "build rinto-game-assets first";
    const std::vector<char> story = DemoStory(archives);
    if (story.empty()) GTEST_SKIP() << "the demo's archives hold no /main.snr yet";
    TempDir temp("rinto-demo-routes");
    const fs::path snr = temp.path() / "main.snr";
    std::ofstream(snr, std::ios::binary).write(story.data(), static_cast<std::streamsize>(story.size()));

    testing::internal::CaptureStdout();
    const int status = RunToolCommand({"route", snr.string(), "--archives", archives});
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("error:"), std::string::npos) << report;
    EXPECT_EQ(report.find("--max-routes"), std::string::npos) << report;

    const std::string command =
        std::string(RINTO_BINARY_DIR) + "/rinto-game --headless --frames 2000000 --data-dir " +
        (temp.path() / "data").string() + " --set asset-dir=" + archives + " --log " +
        (temp.path() / "log.txt").string() + " --route-all > " + (temp.path() / "out.txt").string() + " 2>&1";
    const int played = std::system(command.c_str());
    std::ifstream out(temp.path() / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(played) && WEXITSTATUS(played) == 0) << text;
}

}  // namespace
}  // namespace rinto::test
