/*
 * Checks how a command line turns into a filled option set: the values the flags set, the defaults
 * that follow from other flags, and the lines that are refused. The lines go through ParseLine,
 * which puts a program name in front and passes a count and an array. The accepting tests parse
 * several lines into one option set, so they also rely on a parse starting again from the
 * defaults. The refusing loops run tables of bad lines and want a message along with the failure.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/RunOptions.h"

namespace host {
namespace {

// Takes args by value, so the inserted program name never reaches the caller's table. The array
// has no null after its last entry; the parser has to stop at the count.
bool ParseLine(std::vector<const char*> args, RunOptions* options, std::string* error) {
    args.insert(args.begin(), "rinto-game");
    return RunOptions::Parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RunOptionsTest, AcceptsTheFlagsAndDerivesDefaults) {
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseLine({"--headless",
                           "--frames",
                           "120",
                           "--screenshot-every",
                           "60",
                           "--screenshot-dir",
                           "out",
                           "--size",
                           "800x600",
                           "--input",
                           "touches.txt",
                           "--data-dir",
                           "data",
                           "--log",
                           "run.log",
                           "--set",
                           "server-url=http://x/",
                           "--set",
                           "a=b",
                           "--test-build"},
                          &options, &error))
        << error;
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.fixedStep) << "fixed step is the default when headless";
    EXPECT_FALSE(options.audio) << "no audio when headless";
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.screenshotEvery, 60);
    EXPECT_EQ(options.screenshotDir, "out");
    EXPECT_EQ(options.windowWidth, 800);
    EXPECT_EQ(options.windowHeight, 600);
    EXPECT_EQ(options.inputFile, "touches.txt");
    EXPECT_EQ(options.dataDir, "data");
    EXPECT_EQ(options.logFile, "run.log");
    // Repeated --set flags add up in the order given, and each stays one unsplit string.
    EXPECT_EQ(options.settings, (std::vector<std::string>{"server-url=http://x/", "a=b"}));
    EXPECT_TRUE(options.testBuild);
    EXPECT_FALSE(options.seedGiven);
    // 2^64 - 1, the largest seed that fits; the refused list below has 2^64, one more.
    ASSERT_TRUE(ParseLine({"--seed", "18446744073709551615"}, &options, &error));
    EXPECT_TRUE(options.seedGiven);
    EXPECT_EQ(options.seed, 18446744073709551615u);

    // An empty line on the used options: fixedStep and audio return to their plain defaults, so
    // nothing stays from the headless parse.
    ASSERT_TRUE(ParseLine({}, &options, &error));
    EXPECT_FALSE(options.fixedStep);
    EXPECT_TRUE(options.audio);
    // An explicit --real-time wins over the fixed step that --headless would bring.
    ASSERT_TRUE(ParseLine({"--headless", "--real-time"}, &options, &error));
    EXPECT_FALSE(options.fixedStep);
    ASSERT_TRUE(ParseLine({"--fixed-step"}, &options, &error));
    EXPECT_TRUE(options.fixedStep);
}

TEST(RunOptionsTest, RejectsBadInputWithAMessage) {
    // Either screenshot flag alone is refused, as each needs the other. The two sizes in full
    // form, 8x8 and 99999x100, fall below and above the accepted range. A seed of -1 must not wrap
    // round to a huge unsigned number.
    const std::vector<std::vector<const char*>> cases = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "12x"},
        {"--frames", "-3"},
        {"--size", "800"},
        {"--size", "800x"},
        {"--size", "8x8"},
        {"--size", "99999x100"},
        {"--screenshot-every", "10"},
        {"--screenshot-dir", "out"},
        {"--data-dir", ""},
        {"--seed"},
        {"--seed", ""},
        {"--seed", "-1"},
        {"--seed", "7x"},
        {"--seed", "18446744073709551616"},
        {"--bogus"},
    };
    for (const auto& args : cases) {
        // args[1] is read only when there is one, since some cases are a lone flag.
        SCOPED_TRACE(args[0] + std::string(args.size() > 1 ? std::string(" ") + args[1] : ""));
        RunOptions options;
        std::string error;
        EXPECT_FALSE(ParseLine(args, &options, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(RunOptionsTest, StoryFlagsAreTakenAsSpelled) {
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseLine({"--new-game", "--selector", "16", "--answers", "0,2,11", "--auto", "--skip",
                           "--trace", "t.txt", "--quit-after-story"},
                          &options, &error))
        << error;
    EXPECT_TRUE(options.newGame);
    EXPECT_EQ(options.selector, 16);
    EXPECT_EQ(options.answers, (std::vector<int>{0, 2, 11}));
    EXPECT_TRUE(options.autoMode);
    EXPECT_TRUE(options.skipMode);
    EXPECT_EQ(options.traceFile, "t.txt");
    EXPECT_TRUE(options.quitAfterStory);

    // 99 is the highest slot taken; 100 is refused below.
    ASSERT_TRUE(ParseLine({"--load", "99"}, &options, &error)) << error;
    EXPECT_EQ(options.loadSlot, 99);
    EXPECT_FALSE(options.newGame);
    ASSERT_TRUE(ParseLine({"--load", "last"}, &options, &error)) << error;
    EXPECT_TRUE(options.loadLast);
    // -1 means no numbered slot. The 99 of the parse before must be gone, or both ways of loading
    // would be set.
    EXPECT_EQ(options.loadSlot, -1);

    // A selector is taken only together with --new-game, and --new-game excludes --load. An answer
    // list may not be empty or have an empty, negative or non-numeric item.
    const std::vector<std::vector<const char*>> bad = {
        {"--load", "100"},
        {"--load", "-1"},
        {"--load", "first"},
        {"--load"},
        {"--selector", "3"},
        {"--new-game", "--selector", "40000"},
        {"--new-game", "--load", "last"},
        {"--answers", ""},
        {"--answers", "1,,2"},
        {"--answers", "-1"},
        {"--answers", "1,x"},
        {"--trace", ""},
    };
    for (const auto& args : bad) {
        std::string line;
        for (const char* arg : args) line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        // The string is shared by the whole loop, so a message left by one case would hide a
        // missing one in the next.
        error.clear();
        EXPECT_FALSE(ParseLine(args, &options, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace host
