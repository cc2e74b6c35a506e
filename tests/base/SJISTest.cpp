/*
 * Checks conversion between Shift-JIS and UTF-16, and stepping through Shift-JIS text where a
 * trail byte can look like ASCII. Small tables pin down single codes and strings; the last two
 * tests then go through the whole mapping. For these, TableCodes lists the codes in table order:
 * decoding is compared with the system's iconv, and encoding is compared with the inverse built
 * from the decoding results.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <map>
#include <vector>

#include "base/SJIS.h"
#include "base/SJISTables.h"

namespace rinto {
namespace {

struct CodeCase {
    unsigned short code;
    char16_t unit;
};

TEST(SJISTest, DecodesCodes) {
    // An expected 0 marks what is no code at all: a lead byte alone (0xE0), a bad trail (0x817F)
    // or a bad lead (0xA040). A well-formed code without a character, such as 0x81AD, gives 0x30FB
    // instead.
    const CodeCase cases[] = {
        {0x41, u'A'}, {0xB1, 0xFF71}, {0x8160, 0xFF5E}, {0x815C, 0x2015}, {0x8740, 0x2460}, {0x81AD, 0x30FB},
        {0x5C, 0x5C}, {0x7E, 0x7E},   {0xA0, 0xF8F0},   {0xF040, 0xE000}, {0xF9FC, 0xE757}, {0x0A, 0x0A},
        {0x00, 0x00}, {0x80, 0},      {0xE0, 0},        {0xFD, 0},        {0x817F, 0},      {0x81FD, 0},
        {0x813F, 0},  {0xA040, 0},    {0xFD40, 0},      {0x8145, 0x30FB}, {0xFC4B, 0x9ED1}, {0x889F, 0x4E9C},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code);
        EXPECT_EQ(SJIS::ToUTF16(c.code), c.unit);
    }
}

TEST(SJISTest, EncodesUnits) {
    // An expected code of 0 means the unit cannot be encoded. The private-use range encodes for
    // 188 units, 0xE000 to 0xE0BB, and stops there, although decoding reaches 0xE757.
    const CodeCase cases[] = {
        {0x41, u'A'},     {0x8790, 0x2252}, {0x8160, 0xFF5E}, {0, 0x00A5},  {0x8795, 0x221A},
        {0xEEF9, 0xFFE2}, {0x8145, 0x30FB}, {0x5C, 0x5C},     {0x7E, 0x7E}, {0xA0, 0xF8F0},
        {0xF040, 0xE000}, {0xF0FC, 0xE0BB}, {0, 0xE0BC},      {0, 0xE757},  {0x1F, 0x1F},
        {0xB1, 0xFF71},   {0, 0xD83D},      {0xED40, 0x7E8A},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "unit U+" << unsigned(c.unit));
        EXPECT_EQ(SJIS::FromUTF16(c.unit), c.code);
    }
}

TEST(SJISTest, ConvertsStrings) {
    // A lead followed by a non-trail drops both; a lone lead at the end is dropped; a byte
    // outside the table becomes the reference mark.
    EXPECT_EQ(SJIS::ToUTF16(std::string("\x82\xA0"
                                        "A\x81\x20"
                                        "B\x80\x82")),
              u"\u3042AB\u203B");
    EXPECT_EQ(SJIS::ToUTF16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    // The yen sign has no code and is written as the reference mark, 0x81A6.
    EXPECT_EQ(SJIS::FromUTF16(u"\u3042A\u00A5"),
              "\x82\xA0"
              "A\x81\xA6");
    // The emoji is two UTF-16 units, and each half is replaced on its own, hence two marks.
    EXPECT_EQ(SJIS::FromUTF16(u"\U0001F600"), "\x81\xA6\x81\xA6");
    // The text mixes double-byte characters with the trail 0x5C, ASCII and single-byte katakana,
    // so a slip in pairing would break the round trip.
    const std::string text = "\x83\x5C\x83\x74\x83\x67 \x95\x5C\x8E\xA6 abc \xB1\xB2";
    EXPECT_EQ(SJIS::FromUTF16(SJIS::ToUTF16(text)), text);
}

TEST(SJISTest, WalksCharacters) {
    // 0x835C (katakana so) ends in '\\': it must stay one character.
    const char* text =
        "\x83\x5C"
        "\\a\x81";
    // The offsets used below: 0 and 1 hold 0x835C, 2 the backslash, 3 the letter, 4 the lone lead
    // and 5 the NUL.
    EXPECT_TRUE(SJIS::IsLead(text[0]));
    EXPECT_TRUE(SJIS::IsTrail(text[1]));
    EXPECT_FALSE(SJIS::IsTrail('\x7F'));
    EXPECT_FALSE(SJIS::IsLead('\xA0'));
    EXPECT_EQ(SJIS::Peek(text), 0x835C);
    EXPECT_EQ(SJIS::Advance(text), text + 2);
    // The byte 0x5C at offset 1 is a trail, so the search has to pass it and stop at the real
    // backslash.
    EXPECT_EQ(SJIS::Find(text, '\\'), text + 2);
    EXPECT_EQ(SJIS::Find(text, 'z'), nullptr);
    EXPECT_EQ(SJIS::Find(text, 0), text + 5);
    // The lead byte before the NUL is a single character and does not swallow it.
    EXPECT_EQ(SJIS::Peek(text + 4), 0x81);
    EXPECT_EQ(SJIS::Advance(text + 4), text + 5);
    // Advancing stops at the terminator, so a count larger than the text, such as 100 below,
    // cannot run past the end.
    EXPECT_EQ(SJIS::Advance(text + 5), text + 5);
    EXPECT_EQ(SJIS::Advance(text, 3), text + 4);
    EXPECT_EQ(SJIS::Advance(text, 100), text + 5);
}

// Walks the decoding table's code order.
std::vector<unsigned short> TableCodes() {
    // The order matters, because the inverse test takes the first code for a unit. It gives 96 +
    // 64 single bytes and 60 leads with 188 trails each, 11440 codes.
    std::vector<unsigned short> codes;
    for (int b = 0x20; b <= 0x7F; ++b) codes.push_back((unsigned short)b);
    for (int b = 0xA0; b <= 0xDF; ++b) codes.push_back((unsigned short)b);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        // The bytes 0xA0 to 0xDF are single characters, so the leads go on at 0xE0.
        if (lead == 0xA0) lead = 0xE0;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F) codes.push_back((unsigned short)(lead << 8 | trail));
        }
    }
    return codes;
}

// The table against the system's converter, with the runtime's own rules applied on top.
TEST(SJISTest, DecodingTableMatchesSystemConverter) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    ASSERT_NE(cd, iconv_t(-1)) << "the system has no CP932 converter";
    const std::vector<unsigned short> codes = TableCodes();
    ASSERT_EQ(codes.size(), size_t(SJISTables::kDecodeCount));
    int mismatches = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        const unsigned short code = codes[i];
        char16_t expected;
        const int lead = code >> 8;
        // These two are fixed to their ASCII values without asking the converter.
        if (code == 0x5C || code == 0x7E) {
            expected = code;
        } else if (code == 0xA0) {
            expected = 0xF8F0;
        } else if (lead >= 0xF0 && lead <= 0xF9) {
            const int trail = code & 0xFF;
            // Each lead covers 188 units, and trails above the gap at 0x7F move down by one:
            // 0xF180 gives 0xE000 + 188 + 64 - 1 = 0xE0FB.
            expected = char16_t(0xE000 + (lead - 0xF0) * 188 + trail - 0x40 - (trail > 0x7F));
        } else {
            char in[2] = {char(code >= 0x100 ? code >> 8 : code), char(code)};
            unsigned char out[8];
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = code >= 0x100 ? 2 : 1;
            size_t outLeft = sizeof(out);
            // Resets the conversion state, so that a code that failed cannot affect the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A failure, or output other than exactly one UTF-16 unit, counts as undefined and is
            // expected as 0x30FB.
            const bool ok =
                iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && sizeof(out) - outLeft == 2;
            expected = ok ? char16_t(out[0] | out[1] << 8) : char16_t(0x30FB);
        }
        // Counting goes on after the tenth report, so the final check still sees the full number
        // without flooding the log.
        if (SJIS::ToUTF16(code) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "code 0x" << code << ": table U+" << unsigned(SJIS::ToUTF16(code))
                          << ", converter U+" << unsigned(expected);
        }
    }
    iconv_close(cd);
    EXPECT_EQ(mismatches, 0);
}

// Every UTF-16 unit encodes to the first code of the decoding table that gives it, apart from
// the listed exceptions and the private-use range without mapping.
TEST(SJISTest, EncodingTableIsInverseOfDecoding) {
    std::map<char16_t, unsigned short> first;
    for (unsigned short code : TableCodes()) {
        const char16_t c = SJIS::ToUTF16(code);
        // Undefined codes decode to the same unit as the real 0x8145, so they must not claim it.
        if (c == 0x30FB && code != 0x8145) continue;  // undefined code
        // An existing entry is kept by emplace, so the earliest code wins where several give the
        // same unit.
        first.emplace(c, code);
    }
    const std::map<char16_t, unsigned short> exceptions = {
        {0x221A, 0x8795}, {0x2220, 0x8797}, {0x2229, 0x879B}, {0x222A, 0x879C}, {0x222B, 0x8792},
        {0x2235, 0x879A}, {0x2252, 0x8790}, {0x2261, 0x8791}, {0x22A5, 0x8796}, {0xFFE2, 0xEEF9}};
    int mismatches = 0;
    // The counter is wider than char16_t, which would wrap after 0xFFFF and never end the loop.
    for (unsigned u = 0x20; u <= 0xFFFF; ++u) {
        const char16_t unit = char16_t(u);
        unsigned short expected = 0;
        // The order of these cases matters: the exceptions and the unmapped private-use units are
        // also in the map, which would give another answer.
        if (auto e = exceptions.find(unit); e != exceptions.end()) {
            expected = e->second;
        } else if (u >= 0xE0BC && u <= 0xE757) {
            expected = 0;
        } else if (auto f = first.find(unit); f != first.end()) {
            expected = f->second;
        }
        if (SJIS::FromUTF16(unit) != expected && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "U+" << u << ": 0x" << SJIS::FromUTF16(unit) << ", expected 0x"
                          << expected;
        }
        // Whatever has a code decodes back to itself.
        if (expected != 0) {
            EXPECT_EQ(SJIS::ToUTF16(expected), unit);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace rinto
