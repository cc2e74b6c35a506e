/*
 * Bit fields are written to a byte vector through a BitStream and read back, with the raw bytes
 * checked where the layout matters. Offsets count bits from the start of the vector, and reads and
 * writes share one offset, so each test rewinds or opens a second stream before reading. The
 * vector grows on demand, and a stream without one just counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/BitStream.h"

namespace rinto {
namespace {

TEST(BitStreamTest, WritesMostSignificantBitFirst) {
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    stream.WriteInt(7, 90);
    stream.WriteInt(7, 40);
    EXPECT_EQ(stream.GetOffset(), 14u);
    ASSERT_EQ(bytes.size(), 1024u);
    // 90 is 1011010 and 40 is 0101000. Joined they make 10110100 101000, and the two unused low
    // bits are zero: B4 A0.
    EXPECT_EQ(bytes[0], 0xB4);
    EXPECT_EQ(bytes[1], 0xA0);

    stream.SetOffset(0);
    EXPECT_EQ(stream.ReadInt(7), 90);
    EXPECT_EQ(stream.ReadInt(7), 40);
}

TEST(BitStreamTest, RoundTripsFieldsOfEveryWidth) {
    std::vector<u8> bytes;
    BitStream writer(&bytes, 3);
    for (int bits = 1; bits <= 32; ++bits) {
        // The shift keeps the top bits of the pattern and runs from 31 down to 0, so it never
        // reaches the undefined 32. The single bit after each field moves the next one to a
        // different alignment.
        writer.WriteInt(bits, int(0xDEADBEEFu >> (32 - bits)));
        writer.WriteBit(bits & 1);
    }
    BitStream reader(&bytes, 3);
    for (int bits = 1; bits <= 32; ++bits) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(u32(reader.ReadInt(bits)), 0xDEADBEEFu >> (32 - bits));
        EXPECT_EQ(reader.ReadBit(), (bits & 1) != 0);
    }
    EXPECT_EQ(reader.GetOffset(), writer.GetOffset());
}

TEST(BitStreamTest, ReadsSignedValues) {
    struct Case {
        int bits;
        int value;
    };
    // The values include both ends of a range, such as -8 and 7 for four bits, and the full 32
    // bits, where no sign extension is left to do.
    const Case cases[] = {{1, -1},      {4, -8},  {4, 7},   {12, -1000},
                          {16, -32768}, {31, -1}, {32, -5}, {32, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits of " << c.value);
        std::vector<u8> bytes;
        BitStream stream(&bytes, 5);
        stream.WriteInt(c.bits, c.value);
        stream.SetOffset(5);
        EXPECT_EQ(stream.ReadIntSigned(c.bits), c.value);
    }
}

TEST(BitStreamTest, KeepsBitsBeforeTheOffsetAndOverwritesTheRest) {
    std::vector<u8> bytes(4, 0xFF);
    BitStream stream(&bytes, 3);
    stream.WriteInt(2, 0);
    // The three bits before the offset stay, and everything after the two written bits is cleared
    // too: E0, not E7. The next byte is untouched.
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(bytes[1], 0xFF);
    // A vector that already covers the access is not grown.
    EXPECT_EQ(bytes.size(), 4u);
    stream.SetOffset(12);
    stream.WriteInt(8, 0x5A);
    // Bit 12 is the middle of byte 1. The 5 lands in its low half and the A in the high half of
    // byte 2, whose low half is cleared.
    EXPECT_EQ(bytes[1], 0xF5);
    EXPECT_EQ(bytes[2], 0xA0);
}

TEST(BitStreamTest, ReadingPastTheDataGrowsWithZeros) {
    std::vector<u8> bytes = {0xFF};
    BitStream stream(&bytes, 8);
    EXPECT_EQ(stream.ReadInt(16), 0);
    EXPECT_EQ(bytes.size(), 1024u);
    // The write starts four bits before the end of the first 1024 bytes, so it straddles the
    // boundary and must grow the vector by another 1024.
    stream.SetOffset(1024 * 8 - 4);
    stream.WriteInt(8, 0xFF);
    EXPECT_EQ(bytes.size(), 2048u);
    EXPECT_EQ(bytes[1023], 0x0F);
    EXPECT_EQ(bytes[1024], 0xF0);
}

TEST(BitStreamTest, WithoutVectorMeasures) {
    BitStream stream;
    stream.WriteInt(13, 1234);
    stream.WriteBit(true);
    EXPECT_EQ(stream.ReadInt(5), 0);
    // 13 written bits, 1 single bit and 5 read bits make 19. Aligning moves up to 24, and doing it
    // again on a byte boundary changes nothing.
    EXPECT_EQ(stream.GetOffset(), 19u);
    stream.AlignOffset();
    EXPECT_EQ(stream.GetOffset(), 24u);
    stream.AlignOffset();
    EXPECT_EQ(stream.GetOffset(), 24u);
}

}  // namespace
}  // namespace rinto
