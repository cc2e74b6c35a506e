// The player binary as scripts run it: a headless run with a fixed seed repeats byte for byte, and
// another seed scatters the touch effect's petals differently.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/PngImage.h"
#include "rinto/BuildConfig.h"
#include "support/TempDir.h"

// POSIX leaves this declaration to the program. It is handed to the child so that the player
// inherits the test's environment.
extern char** environ;

namespace host {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty result, not an error. Two absent files would
// therefore compare equal, so check for content before comparing.
std::vector<char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so the player is not started
        // without its binary or archives.
        ASSERT_TRUE(fs::exists(fs::path(RINTO_BINARY_DIR) / "rinto-game")) << "build rinto-game";
        ASSERT_TRUE(fs::exists(fs::path(RINTO_DEFAULT_ASSET_DIR) / "first-common.rom"))
            << "the demo's archives are not in " << RINTO_DEFAULT_ASSET_DIR << " (build rinto-game-assets)";
        std::FILE* file = std::fopen((temp_ / "touches.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        // A tap at the centre, then a drag.
        std::fputs(
            "10 began 960 540\n12 ended 960 540\n30 began 400 800\n40 moved 800 800\n50 moved 1200 800\n"
            "52 ended 1200 800\n",
            file);
        std::fclose(file);
    }

    // Runs the player headless into `name`/ (screenshots every 20 frames, the mix, the log);
    // the exit status.
    int Run(const std::string& name, const char* seed) {
        // Each run gets its own folder, so two runs in one test do not overwrite each other's
        // output.
        const fs::path out = temp_ / name;
        const std::vector<std::string> args = {(fs::path(RINTO_BINARY_DIR) / "rinto-game").string(),
                                               "--headless",
                                               "--frames",
                                               "60",
                                               "--size",
                                               "480x270",
                                               "--seed",
                                               seed,
                                               "--input",
                                               (temp_ / "touches.txt").string(),
                                               "--screenshot-every",
                                               "20",
                                               "--screenshot-dir",
                                               (out / "shots").string(),
                                               "--audio-wav",
                                               (out / "mix.wav").string(),
                                               "--data-dir",
                                               (out / "data").string(),
                                               "--log",
                                               (out / "run.log").string(),
                                               "--set",
                                               std::string("asset-dir=") + RINTO_DEFAULT_ASSET_DIR};
        // The folder must exist before the player starts, since its log and sound file go straight
        // into it.
        fs::create_directories(out);
        // argv holds pointers into the strings of args, so args must stay unchanged until the
        // spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard output and error are discarded; what the tests read is the file given with
        // --log.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns its error number directly. An exit status lies between 0 and 255, so
        // -1 cannot be mistaken for one.
        if (spawned != 0) return -1;
        int status = 0;
        // A player killed by a signal has no exit status and counts as -1 as well, so a crash
        // fails the callers' check for 0.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    fs::path Shot(const std::string& name, int frame) const {
        char file[32];
        // Pads the number to six digits: frame 20 is frame-000020.png. Even the longest int fits
        // in the 32 bytes.
        std::snprintf(file, sizeof(file), "frame-%06d.png", frame);
        return temp_ / name / "shots" / file;
    }

    rinto::test::TempDir temp_{"rinto-player"};
};

TEST_F(PlayerTest, TheSameSeedRepeatsTheRunByteForByte) {
    ASSERT_EQ(Run("first", "7"), 0);
    ASSERT_EQ(Run("second", "7"), 0);
    for (int frame : {20, 40, 60}) {
        SCOPED_TRACE(frame);
        const std::vector<char> first = ReadBytes(Shot("first", frame));
        // Without this, two runs that wrote no screenshot would pass as identical.
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadBytes(Shot("second", frame)));
    }
    const std::vector<char> mix = ReadBytes(temp_ / "first" / "mix.wav");
    // Sixty frames but the two that follow a scene switch (start-up, then the start scene).
    ASSERT_GT(mix.size(), 44u + 58 * 800 * 4 - 1);
    EXPECT_TRUE(mix == ReadBytes(temp_ / "second" / "mix.wav"));

    const std::vector<char> log = ReadBytes(temp_ / "first" / "run.log");
    // The line break belongs to the search, so a seed such as 70 would not match.
    EXPECT_NE(std::string(log.begin(), log.end()).find("RunSeed : 7\n"), std::string::npos);
}

TEST_F(PlayerTest, AnotherSeedMovesOnlyThePetals) {
    ASSERT_EQ(Run("seven", "7"), 0);
    ASSERT_EQ(Run("eight", "8"), 0);
    PngImage seven;
    PngImage eight;
    // Frame 20 comes before the drag starts at frame 30, so the tap is the only touch that can
    // have left petals.
    ASSERT_TRUE(PngImage::Load(Shot("seven", 20).string(), &seven));
    ASSERT_TRUE(PngImage::Load(Shot("eight", 20).string(), &eight));
    // One offset is used for both images, so their data must be equally long.
    ASSERT_EQ(seven.rgba.size(), eight.rgba.size());
    // Eight frames after the tap at (960, 540); a pixel is a 4 x 4 square of the logical screen.
    int differing = 0;
    int farFromTheTap = 0;
    for (int y = 0; y < seven.height; ++y) {
        for (int x = 0; x < seven.width; ++x) {
            // Four bytes a pixel, row by row: in an image 480 wide, x = 3 and y = 2 start at byte
            // 3852.
            const size_t at = (size_t(y) * size_t(seven.width) + size_t(x)) * 4;
            if (std::equal(&seven.rgba[at], &seven.rgba[at] + 4, &eight.rgba[at])) continue;
            ++differing;
            // Measures from the middle of the pixel's 4 x 4 square: pixel (240, 135) stands for
            // (962, 542), about 3 units from the tap. The comparison adds 1 for each differing
            // pixel more than 260 units away.
            farFromTheTap += std::hypot(x * 4 + 2 - 960, y * 4 + 2 - 540) > 260;
        }
    }
    // The two checks need each other: the first shows that the seed has a visible effect, the
    // second that this effect stays around the tap.
    EXPECT_GT(differing, 20) << "the petals fly elsewhere";
    EXPECT_EQ(farFromTheTap, 0) << "and nothing else changes";
    EXPECT_TRUE(ReadBytes(temp_ / "seven" / "mix.wav") == ReadBytes(temp_ / "eight" / "mix.wav"))
        << "nothing random is heard";
}

}  // namespace
}  // namespace host
