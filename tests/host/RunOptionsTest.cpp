#include "host/RunOptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

bool ParseLine(std::vector<const char*> args, RunOptions* options, std::string* error) {
    args.insert(args.begin(), "rinto-game");
    return RunOptions::Parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RunOptionsTest, AcceptsTheFlagsAndDerivesDefaults) {
    RunOptions options;
    std::string error;
    ASSERT_TRUE(ParseLine({"--headless", "--frames", "120", "--screenshot-every", "60", "--screenshot-dir", "out",
                           "--size", "800x600", "--input", "touches.txt", "--data-dir", "data", "--log", "run.log",
                           "--set", "server-url=http://x/", "--set", "a=b", "--test-build"},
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
    EXPECT_EQ(options.settings, (std::vector<std::string>{"server-url=http://x/", "a=b"}));
    EXPECT_TRUE(options.testBuild);
    EXPECT_FALSE(options.seedGiven);
    ASSERT_TRUE(ParseLine({"--seed", "18446744073709551615"}, &options, &error));
    EXPECT_TRUE(options.seedGiven);
    EXPECT_EQ(options.seed, 18446744073709551615u);

    ASSERT_TRUE(ParseLine({}, &options, &error));
    EXPECT_FALSE(options.fixedStep);
    EXPECT_TRUE(options.audio);
    ASSERT_TRUE(ParseLine({"--headless", "--real-time"}, &options, &error));
    EXPECT_FALSE(options.fixedStep);
    ASSERT_TRUE(ParseLine({"--fixed-step"}, &options, &error));
    EXPECT_TRUE(options.fixedStep);
}

TEST(RunOptionsTest, RejectsBadInputWithAMessage) {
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
        SCOPED_TRACE(args[0] + std::string(args.size() > 1 ? std::string(" ") + args[1] : ""));
        RunOptions options;
        std::string error;
        EXPECT_FALSE(ParseLine(args, &options, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace host
