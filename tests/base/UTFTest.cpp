/*
 * Checks conversion between UTF-8, UTF-16 and UTF-32, above all how lenient decoding treats broken
 * input. Invalid sequences are skipped instead of reported, and UTF-8 is taken in its old long
 * forms of up to six bytes, so values beyond Unicode pass between UTF-8 and UTF-32. The last test
 * steps through the same kind of input with a cursor.
 */
#include <gtest/gtest.h>

#include "base/UTF.h"

namespace rinto {
namespace {

struct UTF8DecodeCase {
    const char* name;
    std::string utf8;
    std::u32string expected;
};

TEST(UTFTest, DecodesUTF8Leniently) {
    // The over-long case decodes as (1 << 6) | 1 = 0x41. In the broken one, the byte that fails to
    // continue the sequence is used up with it, so 'A' is lost and 'B' remains.
    const UTF8DecodeCase cases[] = {
        {"three-byte hiragana", "\xE3\x81\x82", U"\u3042"},
        {"stray continuation at the start is skipped",
         "\x80"
         "A",
         U"A"},
        {"broken sequence drops the breaking byte",
         "\xE3"
         "AB",
         U"B"},
        {"truncated at the end", "A\xE3\x81", U"A"},
        {"four-byte form", "\xF0\x9F\x98\x80", U"\U0001F600"},
        {"over-long form is not rejected", "\xC1\x81", U"A"},
        {"0xFE and 0xFF keep their low seven bits", "\xFE\xFF", std::u32string{0x7E, 0x7F}},
        {"five-byte form", "\xF8\x88\x80\x80\x80", std::u32string{0x200000}},
        {"six-byte form", "\xFD\xBF\xBF\xBF\xBF\xBF", std::u32string{0x7FFFFFFF}},
        {"embedded NUL is a character", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"surrogate value passes", "\xED\xA0\x80", std::u32string{0xD800}},
    };
    for (const UTF8DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF::ToUTF32(c.utf8), c.expected);
        // The UTF-16 form is the same code points, with pairs above U+FFFF (a lone high
        // surrogate has no UTF-16 form that survives decoding).
        if (c.expected.empty() || (c.expected[0] <= 0x10FFFF && c.expected[0] != 0xD800)) {
            EXPECT_EQ(UTF::ToUTF32(UTF::ToUTF16(c.utf8)), c.expected);
        }
    }
}

TEST(UTFTest, EncodesAcrossAllForms) {
    const std::u32string emoji = U"\U0001F600";
    const std::u16string pair = UTF::ToUTF16(emoji);
    ASSERT_EQ(pair.size(), 2u);
    // 0x1F600 - 0x10000 = 0xF600; its upper ten bits, 0x3D, are added to 0xD800 and its lower ten,
    // 0x200, to 0xDC00.
    EXPECT_EQ(pair[0], 0xD83D);
    EXPECT_EQ(pair[1], 0xDE00);
    EXPECT_EQ(UTF::ToUTF8(pair), "\xF0\x9F\x98\x80");
    EXPECT_EQ(UTF::ToUTF8(emoji), "\xF0\x9F\x98\x80");

    // Every boundary of the UTF-8 lengths survives a round trip through each form.
    const std::u32string boundaries = {0x7F,     0x80,     0x7FF,    0x800,     0xFFFF,    0x10000,
                                       0x10FFFF, 0x1FFFFF, 0x200000, 0x3FFFFFF, 0x4000000, 0x7FFFFFFF};
    const std::string utf8 = UTF::ToUTF8(boundaries);
    // One term for each value above, in order: the length grows after 0x7F, 0x7FF, 0xFFFF,
    // 0x1FFFFF and 0x3FFFFFF, 45 bytes in total.
    EXPECT_EQ(utf8.size(), 1u + 2 + 2 + 3 + 3 + 4 + 4 + 4 + 5 + 5 + 6 + 6);
    EXPECT_EQ(UTF::ToUTF32(utf8), boundaries);

    // These stay within U+10FFFF, because the trip goes through UTF-16.
    const std::u32string unicode = U"A\u00E9\u3042\uFFFF\U00010000\U0010FFFF";
    EXPECT_EQ(UTF::ToUTF32(UTF::ToUTF16(unicode)), unicode);
    EXPECT_EQ(UTF::ToUTF16(UTF::ToUTF8(UTF::ToUTF16(unicode))), UTF::ToUTF16(unicode));
}

TEST(UTFTest, DropsWhatAFormCannotHold) {
    // UTF-16 ends at U+10FFFF; UTF-8 (with its long forms) at 0x7FFFFFFF.
    EXPECT_EQ(UTF::ToUTF16(std::u32string{'a', 0x110000, 'b'}), u"ab");
    // These four bytes are 0x110000, so the limit must also hold when converting straight from
    // UTF-8.
    EXPECT_EQ(UTF::ToUTF16(std::string("a\xF4\x90\x80\x80"
                                       "b")),
              u"ab");
    // The six-byte form carries 31 bits, and this value needs 32.
    EXPECT_EQ(UTF::ToUTF8(std::u32string{'a', 0x80000000, 'b'}), "ab");
}

struct SurrogateCase {
    const char* name;
    std::u16string utf16;
    std::u32string expected;
};

TEST(UTFTest, DecodesUTF16Surrogates) {
    const SurrogateCase cases[] = {
        {"pair", u"\xD83D\xDE00", U"\U0001F600"},
        {"high then other unit drops both", std::u16string{0xD83D, 'A', 'B'}, U"B"},
        {"high at the end is dropped", std::u16string{'A', 0xD83D}, U"A"},
        {"lone low passes", std::u16string{0xDE00, 'A'}, std::u32string{0xDE00, 'A'}},
        {"two highs drop both", std::u16string{0xD800, 0xD800, 'A'}, U"A"},
    };
    for (const SurrogateCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UTF::ToUTF32(c.utf16), c.expected);
        // The direct way to UTF-8 must drop and keep the same units as the way through UTF-32.
        EXPECT_EQ(UTF::ToUTF8(c.utf16), UTF::ToUTF8(c.expected));
    }
}

TEST(UTFTest, ReadWalksAndSkipsInvalidSequences) {
    // Offsets: 0 is a stray continuation byte, 1 to 3 the hiragana, 4 the 'A', 5 and 6 the broken
    // pair, 7 the lone lead and 8 the NUL.
    const char* text =
        "\x80\xE3\x81\x82"
        "A\xE3"
        "B\xC3";
    const char* cursor = text;
    EXPECT_EQ(UTF::Peek(cursor), U'\u3042');
    // Peek has not moved the cursor, so this starts at 0 and passes the stray byte and the
    // character: 1 + 3 = 4.
    EXPECT_EQ(UTF::Advance(cursor), text + 4);
    EXPECT_EQ(UTF::Read(&cursor), U'\u3042');
    EXPECT_EQ(UTF::Read(&cursor), U'A');
    // 0xE3 broken by 'B' consumes 'B'; the lone 0xC3 before the NUL stops without passing it.
    EXPECT_EQ(UTF::Read(&cursor), 0u);
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(cursor, text + 8);
    // Reading again at the terminator gives 0 and stays put, so a loop that ends on 0 cannot
    // overrun the text.
    EXPECT_EQ(UTF::Read(&cursor), 0u);
    EXPECT_EQ(cursor, text + 8);
}

}  // namespace
}  // namespace rinto
