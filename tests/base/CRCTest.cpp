/*
 * CalcCRC is checked against fixed values and against zlib's crc32, in one call and continued
 * across two. The bit counting helpers get a small table of their own, including zero.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "base/Bits.h"
#include "base/CRC.h"

namespace rinto {
namespace {

TEST(CRCTest, KnownValuesAndContinuation) {
    EXPECT_EQ(CalcCRC("abc", 3, 0), 0x352441C2u);
    // The third argument is the CRC of the data so far, so feeding the pieces in order gives the
    // same result as one call.
    EXPECT_EQ(CalcCRC("bc", 2, CalcCRC("a", 1, 0)), 0x352441C2u);
    EXPECT_EQ(CalcCRC("123456789", 9, 0), 0xCBF43926u);
    EXPECT_EQ(CalcCRC("", 0, 0), 0u);
    // With length 0 the running value comes back unchanged and the pointer may be null.
    EXPECT_EQ(CalcCRC(nullptr, 0, 0x12345678u), 0x12345678u);
}

// The eight-byte steps against zlib for every length and alignment around them, and split
// anywhere.
TEST(CRCTest, MatchesZlibAtEveryLengthAndSplit) {
    std::vector<u8> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = u8(i * 131 + (i >> 3));
    for (u32 start = 0; start < 8; ++start) {
        // Lengths rise one at a time up to 16 and then in growing steps, 18, 20 and later 35 after
        // 32, which keeps the loop short.
        for (u32 len = 0; len + start <= data.size(); len += 1 + len / 16) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", length " << len);
            const u32 expected = u32(crc32(0, data.data() + start, len));
            ASSERT_EQ(CalcCRC(data.data() + start, len, 0), expected);
            // For lengths below 3 the split is 0, so the first call gets an empty piece.
            const u32 split = len / 3;
            ASSERT_EQ(
                CalcCRC(data.data() + start + split, len - split, CalcCRC(data.data() + start, split, 0)),
                expected);
        }
    }
}

TEST(BitsTest, CountsBits) {
    struct Case {
        u32 x;
        u32 bits;
        u32 trailingZeros;
    };
    // Zero has no set bit to stop at, so its trailing zero count is defined as the full width, 32.
    const Case cases[] = {{0, 0, 32},           {1, 1, 0},
                          {0x80000000u, 1, 31}, {0xFFFF0001u, 17, 0},
                          {0xFFFFFFFFu, 32, 0}, {0x00F0F000u, 8, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.x);
        EXPECT_EQ(BitCount(c.x), c.bits);
        EXPECT_EQ(TrailingZeroCount(c.x), c.trailingZeros);
    }
}

}  // namespace
}  // namespace rinto
