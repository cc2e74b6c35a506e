#include <gtest/gtest.h>

#include "delivery/ProgressCounter.h"

namespace rinto {
namespace {

// The rule at its real limit, on a clock the test moves: 15 s without a new byte stop a
// transfer, 14.999 s do not, and every new byte starts the clock again.
TEST(ProgressCounterTest, StallsExactlyAtTheLimit) {
    struct Case {
        const char* what;
        u64 quietMs;
        ProgressCounter::Step step;
    } cases[] = {
        {"14 s", 14000, ProgressCounter::STEP_SAME},
        {"just under", 14999, ProgressCounter::STEP_SAME},
        {"15 s", 15000, ProgressCounter::STEP_STALLED},
        {"16 s", 16000, ProgressCounter::STEP_STALLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressCounter counter;
        counter.BeginRequest(1000);
        EXPECT_EQ(counter.Update(0, 1000 + c.quietMs), c.step) << "before the first byte";
        counter.BeginRequest(50000);
        EXPECT_EQ(counter.Update(10, 50000 + 10000), ProgressCounter::STEP_ADVANCED);
        EXPECT_EQ(counter.Update(10, 60000 + c.quietMs), c.step) << "after a byte";
    }
}

TEST(ProgressCounterTest, CountsTheWholeAttemptAndSurvivesAStartingOver) {
    ProgressCounter counter(100);
    counter.BeginRequest(0);
    EXPECT_EQ(counter.Update(400, 1), ProgressCounter::STEP_ADVANCED);
    EXPECT_EQ(counter.Downloaded(), 400u);
    // The body started again (a redirect): the count goes back and so does the total.
    EXPECT_EQ(counter.Update(100, 2), ProgressCounter::STEP_ADVANCED);
    EXPECT_EQ(counter.Downloaded(), 100u);
    EXPECT_EQ(counter.Update(500, 3), ProgressCounter::STEP_ADVANCED);
    EXPECT_EQ(counter.Downloaded(), 500u);
    // The next file adds to the finished ones.
    counter.SetDownloaded(500);
    counter.BeginRequest(4);
    EXPECT_EQ(counter.Update(0, 5), ProgressCounter::STEP_SAME);
    EXPECT_EQ(counter.Update(250, 6), ProgressCounter::STEP_ADVANCED);
    EXPECT_EQ(counter.Downloaded(), 750u);
    // A clock that steps back is no time at all.
    EXPECT_EQ(counter.Update(250, 1), ProgressCounter::STEP_SAME);
}

}  // namespace
}  // namespace rinto
