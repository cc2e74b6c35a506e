/*
 * Checks that the numbers from RunSeed::Draw follow from the seed set before them. The seed is
 * shared by the whole process and stays at 8 when the test ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/RunSeed.h"

namespace rinto {
namespace {

std::vector<uint32_t> DrawSome(int count) {
    std::vector<uint32_t> seeds;
    for (int i = 0; i < count; ++i) seeds.push_back(RunSeed::Draw());
    return seeds;
}

TEST(RunSeedTest, AFixedSeedRepeatsTheSequenceAndAnotherSeedChangesIt) {
    RunSeed::Set(7);
    EXPECT_TRUE(RunSeed::IsFixed());
    EXPECT_EQ(RunSeed::Get(), 7u);
    const std::vector<uint32_t> first = DrawSome(64);
    // Setting the same value again must also rewind the sequence to its first number.
    RunSeed::Set(7);
    EXPECT_EQ(DrawSome(64), first);
    RunSeed::Set(8);
    EXPECT_NE(DrawSome(64), first);
    // Spread out, never zero.
    const std::set<uint32_t> distinct(first.begin(), first.end());
    EXPECT_EQ(distinct.size(), first.size());
    EXPECT_EQ(distinct.count(0u), 0u);
}

}  // namespace
}  // namespace rinto
