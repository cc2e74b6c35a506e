/*
 * Checks the sets of marks and small values that record what a player has reached, first in memory
 * and then as a bit stream. The sets are plain vectors that grow in blocks when something is
 * stored, and their largest size is tied to the count written in front of each set in the file.
 */
#include <gtest/gtest.h>

#include "SaveFixtures.h"
#include "base/BitStream.h"
#include "save/AchieveData.h"

namespace rinto {
namespace {

TEST(AchieveDataTest, MarkGrowsByWholeBlocksOfWords) {
    // Bit b lives in word b / 32, and a set grows by 256 words: bit 8191 is in word 255, bit 8192
    // needs a second block. Word 65280 would need 65536 words, one more than a 16-bit count can
    // tell, so it is refused and the set stays empty.
    struct Case {
        u32 bit;
        bool marked;
        size_t words;
    } cases[] = {
        {40, true, 256},
        {0, true, 256},
        {256 * 32 - 1, true, 256},
        {256 * 32, true, 512},
        {65279u * 32 + 31, true, 65280},
        {65280u * 32, false, 0},  // more words than the file's count holds
        {0xFFFFFFFFu, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bit " + std::to_string(c.bit));
        std::vector<u32> set;
        EXPECT_FALSE(AchieveData::IsMarked(set, c.bit));
        EXPECT_EQ(AchieveData::Mark(set, c.bit), c.marked);
        EXPECT_EQ(set.size(), c.words);
        EXPECT_EQ(AchieveData::IsMarked(set, c.bit), c.marked);
        // False also stands for a bit that cannot be stored, so the result alone does not tell the
        // two apart.
        EXPECT_FALSE(AchieveData::Mark(set, c.bit)) << "a second mark reports the bit as known";
        EXPECT_EQ(AchieveData::GetBits(set), c.marked ? 1u : 0u);
    }
    std::vector<u32> set;
    for (u32 bit : {3u, 4u, 40u, 41u, 8000u}) AchieveData::Mark(set, bit);
    EXPECT_EQ(AchieveData::GetBits(set), 5u);
    EXPECT_FALSE(AchieveData::IsMarked(set, 42));
    EXPECT_EQ(set[1], 0x300u) << "bit 40 is bit 8 of word 1";
}

TEST(AchieveDataTest, ChoiceValuesGrowAndStayInFourBits) {
    // Values grow in blocks of 32, even for a stored 0: index 32 gives 64. Index 65504 would need
    // 65536 entries. A value outside 0 to 15 is refused before the vector grows.
    struct Case {
        u32 index;
        int value;
        bool stored;
        size_t size;
    } cases[] = {
        {0, 1, true, 32},     {31, 15, true, 32}, {32, 0, true, 64}, {65503, 3, true, 65504},
        {65504, 3, false, 0}, {0, 16, false, 0},  {0, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + " value " + std::to_string(c.value));
        std::vector<u8> values;
        EXPECT_EQ(AchieveData::SetValue(values, c.index, c.value), c.stored);
        EXPECT_EQ(values.size(), c.size);
        EXPECT_EQ(AchieveData::GetValue(values, c.index), c.stored ? c.value : 0);
    }
}

TEST(AchieveDataTest, SerialisesSetsInFileOrder) {
    AchieveData achieve;
    achieve.readFlags = {0x80000001};
    achieve.choiceValues = {1, 2, 15};
    achieve.pictureFlags = {2};
    achieve.tipsFlags = {0xDEADBEEF};
    std::vector<u8> bytes;
    BitStream stream(&bytes, 1);
    ASSERT_TRUE(achieve.Serialize(stream));
    EXPECT_EQ(stream.GetOffset(), 228u);
    // The record skips from bit 1 to bit 8 before its first count. The three 4-bit values end at
    // bit 100, and what follows is not aligned again, so later counts begin in the middle of a
    // byte. The last digit is padding after bit 228.
    EXPECT_EQ(test::ToHex(bytes, 29),
              "00"
              "0001"
              "80000001"
              "0000"
              "0003"
              "12f"
              "0001"
              "00000002"
              "0000"
              "0000"
              "0001"
              "deadbeef"
              "0");

    AchieveData read;
    read.musicFlags = {7};  // replaced, not merged
    BitStream in(&bytes, 1);
    ASSERT_TRUE(read.Deserialize(in, 1));
    EXPECT_EQ(in.GetOffset(), 228u);
    EXPECT_EQ(read, achieve);

    AchieveData bad;
    bad.choiceValues = {16};
    BitStream out(&bytes, 0);
    EXPECT_FALSE(bad.Serialize(out)) << "a value wider than 4 bits would come back changed";
}

}  // namespace
}  // namespace rinto
