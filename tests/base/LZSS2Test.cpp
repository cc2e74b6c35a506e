/*
 * The LZSS2 decoder is run on hand-made streams, on malformed ones and on long random ones built
 * next to their expected output. A stream is made of groups: a flag byte, lowest bit first, then
 * eight items, where a clear bit means a literal byte and a set bit a two-byte reference, high
 * byte first. The low offsetBits of a reference hold distance - 1 and the bits above them length -
 * 3. Each decode checks both the bytes written and the status.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/LZSS2.h"

namespace rinto {
namespace {

using Bytes = std::vector<u8>;

// Decodes into an allocation of exactly dstSize bytes, so that AddressSanitizer catches any
// write past it, and returns what was written.
Bytes DecodeExact(const Bytes& src, u32 dstSize, u32 offsetBits, LZSS2::DecodeStatus* status = nullptr) {
    std::unique_ptr<u8[]> dst(new u8[dstSize == 0 ? 1 : dstSize]);
    // The source is copied into an exact allocation too.
    std::unique_ptr<u8[]> in(new u8[src.size() == 0 ? 1 : src.size()]);
    std::copy(src.begin(), src.end(), in.get());
    const u32 written = LZSS2::Decode(dst.get(), dstSize, in.get(), u32(src.size()), offsetBits, status);
    EXPECT_LE(written, dstSize);
    // The minimum keeps this copy inside the allocation even when the check above has failed, as
    // EXPECT_LE does not stop the test.
    return Bytes(dst.get(), dst.get() + std::min(written, dstSize));
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct DecodeCase {
    const char* name;
    u32 offsetBits;
    Bytes src;
    u32 dstSize;
    std::string expected;
    // Running out of input between items is the normal end, so a row names a status only when it
    // differs.
    LZSS2::DecodeStatus status = LZSS2::DECODE_END_OF_INPUT;
};

TEST(LZSS2Test, DecodesByteSequences) {
    // In the first row the flags 0x02 mean a literal and then a reference. The word 0x1000 has
    // length 1 + 3 = 4 and distance 0 + 1 = 1, so the A is repeated four times over its own
    // output. The length field has 4 bits with 12 offset bits and 6 with 10, so the longest
    // matches are 18 and 66. A reference cut in half is reported as truncated, while a missing
    // literal is a plain end.
    const DecodeCase cases[] = {
        {"literal then overlapping reference", 12, {0x02, 'A', 0x10, 0x00}, 64, "AAAAA"},
        {"empty input", 12, {}, 64, ""},
        {"flag byte alone", 12, {0x00}, 64, ""},
        {"eight literals then a second group",
         12,
         {0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 0x00, 0x07},
         64,
         "abcdefghabc"},
        {"reference at distance 3, length 3", 12, {0x08, 'x', 'y', 'z', 0x00, 0x02}, 64, "xyzxyz"},
        {"longest reference with 12 bits", 12, {0x02, 'q', 0xF0, 0x00}, 64, std::string(19, 'q')},
        {"longest reference with 10 bits", 10, {0x02, 'q', 0xFC, 0x00}, 100, std::string(67, 'q')},
        {"10-bit length and distance fields", 10, {0x0C, 'a', 'b', 0x00, 0x01, 0x04, 0x01}, 64, "ababababa"},
        {"reference cut by the end of input",
         12,
         {0x06, 'A', 0x10, 0x00, 0x10},
         64,
         "AAAAA",
         LZSS2::DECODE_TRUNCATED},
        {"literal missing at the end", 12, {0x00, 'A'}, 64, "A"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LZSS2::DecodeStatus status;
        const Bytes out = DecodeExact(c.src, c.dstSize, c.offsetBits, &status);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
        EXPECT_EQ(status, c.status);
    }
}

// Malformed streams stop with what was written so far and never leave the destination.
TEST(LZSS2Test, MalformedStreamsStopCleanly) {
    // A reference that does not fit is copied as far as there is room: 1 literal and 6 of its 18
    // bytes fill the 7. A destination that is exactly full when the input ends is no error;
    // OUTPUT_FULL means that something was left to write. Invalid offset widths are refused before
    // any output.
    const DecodeCase cases[] = {
        {"reference before any output", 12, {0x01, 0x10, 0x00}, 64, "", LZSS2::DECODE_BAD_REFERENCE},
        {"reference further back than the output",
         12,
         {0x02, 'A', 0x00, 0x01},
         64,
         "A",
         LZSS2::DECODE_BAD_REFERENCE},
        {"reference at the window's far end before the start",
         12,
         {0x02, 'A', 0x0F, 0xFF},
         64,
         "A",
         LZSS2::DECODE_BAD_REFERENCE},
        {"destination too small for a reference",
         12,
         {0x02, 'A', 0xF0, 0x00},
         7,
         "AAAAAAA",
         LZSS2::DECODE_OUTPUT_FULL},
        {"destination too small for literals", 12, Text(std::string(1, '\0') + "abcdefgh"), 3, "abc",
         LZSS2::DECODE_OUTPUT_FULL},
        {"destination exactly full", 12, {0x02, 'A', 0x10, 0x00}, 5, "AAAAA"},
        {"zero-sized destination", 12, {0x00, 'a'}, 0, "", LZSS2::DECODE_OUTPUT_FULL},
        {"invalid offset width", 16, {0x00, 'a'}, 8, "", LZSS2::DECODE_BAD_OFFSET_BITS},
        {"zero offset width", 0, {0x00, 'a'}, 8, "", LZSS2::DECODE_BAD_OFFSET_BITS},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LZSS2::DecodeStatus status;
        const Bytes out = DecodeExact(c.src, c.dstSize, c.offsetBits, &status);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
        EXPECT_EQ(status, c.status);
    }
}

// A long stream runs through the unchecked fast loop first and the checked one near the end;
// both must agree with a plain reading of the format, at every destination size around the
// switch-over.
TEST(LZSS2Test, FastAndCheckedPathsAgree) {
    std::mt19937 random(7);
    for (u32 offsetBits : {10u, 12u}) {
        SCOPED_TRACE(offsetBits);
        const u32 mask = (1u << offsetBits) - 1;
        Bytes src;
        Bytes expected;
        while (expected.size() < 20000) {
            u8 flags = 0;
            // The flags are known only after the eight items are made, so their place is reserved
            // here and filled in afterwards.
            const size_t flagIndex = src.size();
            src.push_back(0);
            for (int k = 0; k < 8; ++k) {
                // The first item has to be a literal, as a reference needs earlier output to copy
                // from.
                if (expected.empty() || random() % 3 == 0) {
                    const u8 byte = u8(random());
                    src.push_back(byte);
                    expected.push_back(byte);
                    continue;
                }
                flags |= u8(1 << k);
                // The distance reaches back no further than the output so far or the window, which
                // is 1024 or 4096 bytes.
                const u32 distance = 1 + random() % std::min<u32>(u32(expected.size()), mask + 1);
                const u32 length = 3 + random() % (LZSS2::MaxMatch(offsetBits) - 2);
                const u32 word = (length - 3) << offsetBits | (distance - 1);
                src.push_back(u8(word >> 8));
                src.push_back(u8(word));
                // The copy goes byte by byte and the source index moves along with the growing
                // size, so a distance shorter than the length repeats bytes just written.
                for (u32 i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
            }
            src[flagIndex] = flags;
        }
        LZSS2::DecodeStatus status;
        EXPECT_EQ(DecodeExact(src, u32(expected.size()), offsetBits, &status), expected);
        EXPECT_EQ(status, LZSS2::DECODE_END_OF_INPUT);
        // Each cut leaves a destination that is too small by that many bytes. The output must be
        // the exact prefix, even where the limit falls inside a reference.
        for (u32 cut : {1u, 7u, 8u, 100u, 529u, 600u, 5000u}) {
            SCOPED_TRACE(cut);
            const u32 dstSize = u32(expected.size()) - cut;
            EXPECT_EQ(DecodeExact(src, dstSize, offsetBits, &status),
                      Bytes(expected.begin(), expected.begin() + dstSize));
            EXPECT_EQ(status, LZSS2::DECODE_OUTPUT_FULL);
        }
    }
}

}  // namespace
}  // namespace rinto
