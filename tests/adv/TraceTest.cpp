// The player's automation flags end to end: rinto-game plays the tests' stories headless with the
// demo's archives, answers its choices, writes the trace and quits after the story; the trace's
// command lines are exactly those of `rinto-tool snr run` with the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StoryFixture.h"
#include "rinto/BuildConfig.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path demo = RINTO_DEFAULT_ASSET_DIR;
        ASSERT_TRUE(fs::exists(demo / "first-common.rom")) << "build rinto-game-assets first";
        // The demo's archives; a story of the tests' own overrides them (UseStory).
        fs::create_directories(temp_ / "assets");
        for (const fs::directory_entry& entry : fs::directory_iterator(demo)) {
            if (entry.path().extension() == ".rom")
                fs::create_symlink(entry.path(), temp_ / "assets" / entry.path().filename());
        }
    }

    // The story `name` of tests/adv/data as the patch that overrides the demo's.
    void UseStory(const std::string& name) {
        fs::create_directories(temp_ / "patch");
        const std::vector<uint8_t> image = CompileStoryImage(ReadTextFile(AdvDataPath(name)));
        ASSERT_FALSE(image.empty());
        snr_ = temp_ / "patch" / "main.snr";
        WriteBytes(snr_, image);
        testing::internal::CaptureStdout();
        const int status = RunToolCommand(
            {"rom", "build", (temp_ / "assets" / "patch-common.rom").string(), (temp_ / "patch").string()});
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0);
    }

    // The player's exit status.
    int Play(const std::string& flags) {
        const std::string command =
            std::string(RINTO_BINARY_DIR) + "/rinto-game --headless --frames 30000 --data-dir " +
            (temp_ / "data").string() + " --set asset-dir=" + (temp_ / "assets").string() + " --log " +
            (temp_ / "log.txt").string() + " " + flags + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> SnrRun(const std::string& answers) {
        testing::internal::CaptureStdout();
        const int status = RunToolCommand({"snr", "run", snr_.string(), "--answers", answers});
        std::vector<std::string> lines = Lines(testing::internal::GetCapturedStdout());
        EXPECT_EQ(status, 0);
        std::erase_if(lines, [](const std::string& line) { return line.rfind("-- ", 0) == 0; });
        return lines;
    }

    // A new game played headless with `gameAnswers` quits with status 0 after its save, and its
    // trace holds the commands `snr run` prints with `snrAnswers`.
    void ExpectTraceOfSnrRun(const std::string& gameAnswers, const std::string& snrAnswers) {
        SCOPED_TRACE("answers " + gameAnswers);
        const fs::path trace = temp_ / "trace.txt";
        fs::remove_all(temp_ / "data");
        ASSERT_EQ(Play("--new-game --auto --answers " + gameAnswers + " --trace " + trace.string() +
                       " --quit-after-story"),
                  0)
            << ReadTextFile((temp_ / "log.txt").string());
        const std::vector<std::string> all = Lines(ReadTextFile(trace.string()));
        std::vector<std::string> commands;
        std::vector<std::string> notes;
        for (const std::string& line : all) (line.rfind("# ", 0) == 0 ? notes : commands).push_back(line);
        EXPECT_EQ(commands, SnrRun(snrAnswers));
        EXPECT_NE(std::find(notes.begin(), notes.end(), "# scene ADV"), notes.end());
        EXPECT_NE(std::find_if(
                      notes.begin(), notes.end(),
                      [](const std::string& note) { return note.rfind("# story selector 0 seed ", 0) == 0; }),
                  notes.end());
        EXPECT_NE(std::find(notes.begin(), notes.end(), "# save OK"), notes.end());
        EXPECT_EQ(notes.back(), "# save OK");
    }

    TempDir temp_{"rinto-trace"};
    fs::path snr_;
};

TEST_F(TraceTest, HeadlessStoryTracesWhatSnrRunPrints) {
    UseStory("fixture.scn");
    // With the SGET values as the game reads them (the pending 3, then 0) around the same choices.
    ExpectTraceOfSnrRun("1,1", "3,1,1,0");
    ExpectTraceOfSnrRun("0,0", "3,0,0,0");
}

// Pictures, wipes, moves and an event, along each route (a run each: they take a while).
class PictureTraceTest : public TraceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PictureTraceTest, HeadlessStoryInPicturesTracesWhatSnrRunPrints) {
    UseStory("layers.scn");
    ExpectTraceOfSnrRun(GetParam(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PictureTraceTest, ::testing::Values("0", "1"));

TEST_F(TraceTest, LoadReplaysToTheLastPlayedRecord) {
    UseStory("fixture.scn");
    ASSERT_EQ(Play("--new-game --auto --answers 1,1 --quit-after-story"), 0);
    const fs::path trace = temp_ / "trace.txt";
    ASSERT_EQ(Play("--load last --auto --trace " + trace.string() + " --quit-after-story"), 0);
    const std::vector<std::string> lines = Lines(ReadTextFile(trace.string()));
    // The story ended at its last message (position 12); the replay stands there, and what is
    // played from it is the end.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# replayed to position 12"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "EXIT flag=false value=0"), lines.end());
}

TEST_F(TraceTest, FlagsThatCannotWorkAreRefused) {
    UseStory("fixture.scn");
    EXPECT_EQ(Play("--load 7 --quit-after-story"), 1) << "an empty slot";
    EXPECT_EQ(Play("--load 100"), 2);
    EXPECT_EQ(Play("--selector 3"), 2);
    EXPECT_EQ(Play("--new-game --load last"), 2);
    EXPECT_EQ(Play("--answers 1,x"), 2);
}

}  // namespace
}  // namespace rinto::test
