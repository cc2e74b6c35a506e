// The player's automation flags end to end: rinto-game plays the tests' stories headless with the
// demo's archives, answers its choices, writes the trace and quits after the story; the trace's
// command lines are exactly those of `rinto-tool snr run` with the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlayerRun.h"
#include "StoryFixture.h"
#include "rinto/BuildConfig.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

namespace fs = std::filesystem;

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PatchDemoArchives(temp_.path(), "fixture.scn"));
        snr_ = temp_ / "patch" / "main.snr";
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
        // The trace does not depend on the size of the picture; a small one is drawn sooner.
        ASSERT_EQ(Play("--size 480x270 --new-game --auto --answers " + gameAnswers + " --trace " +
                       trace.string() + " --quit-after-story"),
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

// The story in pictures: wipes, moves and an event along each route (a run each: they take a
// while).
class PictureTraceTest : public TraceTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PatchDemoArchives(temp_.path(), "layers.scn"));
        snr_ = temp_ / "patch" / "main.snr";
    }
};

TEST_F(TraceTest, HeadlessStoryTracesWhatSnrRunPrints) {
    struct Case {
        const char* gameAnswers;
        // SGET values as the game reads them (the pending 3, then 0) around the same choices.
        const char* snrAnswers;
    };
    const Case cases[] = {{"1,1", "3,1,1,0"}, {"0,0", "3,0,0,0"}};
    for (const Case& c : cases) ExpectTraceOfSnrRun(c.gameAnswers, c.snrAnswers);
}

TEST_P(PictureTraceTest, HeadlessStoryInPicturesTracesWhatSnrRunPrints) {
    ExpectTraceOfSnrRun(GetParam(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PictureTraceTest, ::testing::Values("0", "1"));

TEST_F(TraceTest, LoadReplaysToTheLastPlayedRecord) {
    ASSERT_EQ(Play("--size 480x270 --new-game --auto --answers 1,1 --quit-after-story"), 0);
    const fs::path trace = temp_ / "trace.txt";
    ASSERT_EQ(Play("--size 480x270 --load last --auto --trace " + trace.string() + " --quit-after-story"), 0);
    const std::vector<std::string> lines = Lines(ReadTextFile(trace.string()));
    // The story ended at its last message (position 12); the replay stands there, and what is
    // played from it is the end.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "# replayed to position 12"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "EXIT flag=false value=0"), lines.end());
}

TEST_F(TraceTest, FlagsThatCannotWorkAreRefused) {
    EXPECT_EQ(Play("--load 7 --quit-after-story"), 1) << "an empty slot";
    EXPECT_EQ(Play("--load 100"), 2);
    EXPECT_EQ(Play("--selector 3"), 2);
    EXPECT_EQ(Play("--new-game --load last"), 2);
    EXPECT_EQ(Play("--answers 1,x"), 2);
}

}  // namespace
}  // namespace rinto::test
