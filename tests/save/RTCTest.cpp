/*
 * Checks that two clock records compare by their first differing field and that the current date
 * is plausible.
 */
#include <gtest/gtest.h>

#include "save/RTC.h"

namespace rinto {
namespace {

TEST(RTCTest, CompareGoesFieldByField) {
    const RTC base{2016, 5, 4, 12, 30, 15, 0};
    struct Case {
        RTC other;
        int expected;
    } cases[] = {
        {{2016, 5, 4, 12, 30, 15, 9}, 0},  // the unused byte does not count
        {{2015, 12, 31, 23, 59, 59, 0}, 1}, {{2016, 7, 1, 0, 0, 0, 0}, -2},
        {{2016, 5, 4, 12, 30, 20, 0}, -5},  {{2016, 5, 4, 13, 0, 0, 0}, -1},
    };
    // The result is a difference, not just a sign: month 5 against 7 gives -2, and swapping the
    // operands negates it.
    for (const Case& c : cases) {
        EXPECT_EQ(base.Compare(c.other), c.expected);
        EXPECT_EQ(c.other.Compare(base), -c.expected);
    }
    const RTC now = GetRTC();
    EXPECT_GE(now.year, 2024);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
}

}  // namespace
}  // namespace rinto
