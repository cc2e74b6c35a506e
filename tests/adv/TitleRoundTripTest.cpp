// The player from start-up with the demo's archives and the fixture story: the title's start,
// a new story from its banner, the system menu opened from the story, its leave question
// answered No (the story goes on) and then Yes (one save, back to the title), as the trace
// records the scenes and the save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RomWriter.h"
#include "StoryFixture.h"
#include "rinto/BuildConfig.h"
#include "support/TempDir.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

// Frames of the run; what happens when is in the comments of the script.
constexpr const char* kInput =
    "200 began 960 600\n"  // the start prompt
    "204 ended 960 600\n"
    "330 began 1408 700\n"  // the new-game banner
    "336 ended 1408 700\n"
    "600 began 72 72\n"  // the story's menu button
    "604 ended 72 72\n"
    "660 began 200 680\n"  // the leave item
    "664 ended 200 680\n"
    "700 key enter\n"  // No, where the question starts
    "780 began 200 680\n"
    "784 ended 200 680\n"
    "820 key left\n"  // Yes
    "830 key enter\n";

TEST(TitleRoundTripTest, ANewStoryFromTheTitleLeftThroughTheMenuSavesOnceAndReturns) {
    const fs::path demo = RINTO_DEFAULT_ASSET_DIR;
    ASSERT_TRUE(fs::exists(demo / "first-common.rom")) << "build rinto-game-assets first";
    TempDir temp("rinto-roundtrip");
    // The demo's archives, and the fixture story as the patch that overrides them.
    fs::create_directories(temp / "assets");
    for (const fs::directory_entry& entry : fs::directory_iterator(demo)) {
        if (entry.path().extension() == ".rom")
            fs::create_symlink(entry.path(), temp / "assets" / entry.path().filename());
    }
    const std::vector<uint8_t> story = CompileStoryImage(ReadTextFile(AdvDataPath("fixture.scn")));
    ASSERT_FALSE(story.empty());
    tool::RomWriter patch;
    std::string error;
    ASSERT_TRUE(patch.AddFile("/main.snr", story, error)) << error;
    ASSERT_TRUE(patch.Write((temp / "assets" / "patch-common.rom").string(),
                            tool::RomWriter::kDefaultUnitBytes, error))
        << error;
    std::ofstream(temp / "input.txt") << kInput;

    const fs::path trace = temp / "trace.txt";
    const std::string command = std::string(RINTO_BINARY_DIR) +
                                "/rinto-game --headless --size 480x270 --frames 1000 --data-dir " +
                                (temp / "data").string() + " --set asset-dir=" + (temp / "assets").string() +
                                " --input " + (temp / "input.txt").string() + " --trace " + trace.string() +
                                " --log " + (temp / "log.txt").string() + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadTextFile((temp / "log.txt").string());

    std::vector<std::string> scenes;
    int saves = 0;
    long frame = 0;
    long savedAt = 0;
    std::istringstream lines(ReadTextFile(trace.string()));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# frame ", 0) == 0) frame = std::stol(line.substr(8));
        if (line.rfind("# scene ", 0) == 0) scenes.push_back(line.substr(8));
        if (line != "# save OK") continue;
        ++saves;
        savedAt = frame;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"Title", "ADV", "Title"})) << ReadTextFile(trace.string());
    EXPECT_EQ(saves, 1);
    EXPECT_GT(savedAt, 830) << "the first question, answered No, left nothing";
    EXPECT_TRUE(fs::exists(temp / "data" / "Documents" / "SAVEDATA"));
}

}  // namespace
}  // namespace rinto::test
