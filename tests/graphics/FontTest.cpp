/*
 * Builds font files in memory with FontBuilder, reads them through Font, and damages some on the
 * way. The good files must give the same metrics and bitmaps whether stored or compressed. The
 * damaged ones have single offsets, sizes or lengths changed, and reading must then fail instead
 * of running past the data. The builder's own refusals and its smaller bitmap levels are checked
 * directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fnt/FontBuilder.h"
#include "graphics/Font.h"
#include "graphics/FontFile.h"

namespace rinto::test {
namespace {

// Pixel i gets i * 7 cut to a byte, so pixel 37 wraps from 259 to 3. As 7 is odd, the first 256
// values all differ, and a shifted row or column shows up.
tool::FontBuilder::Glyph MakeGlyph(char32_t code, unsigned width, unsigned height) {
    tool::FontBuilder::Glyph glyph;
    glyph.code = code;
    glyph.bearingX = -1;
    glyph.bearingY = 9;
    glyph.boxWidth = width;
    glyph.boxHeight = height;
    glyph.advance = 12;
    for (unsigned i = 0; i < width * height; ++i) glyph.coverage.push_back(static_cast<u8>(i * 7));
    return glyph;
}

// Code 0 is included because codes beyond the table fall back to it; its width of 4 tells it from
// the others. The codes are added out of order.
std::vector<u8> BuildFont(bool compress) {
    tool::FontBuilder builder(12, 10, 2);
    std::string error;
    EXPECT_TRUE(builder.AddGlyph(MakeGlyph(0, 4, 4), &error)) << error;
    EXPECT_TRUE(builder.AddGlyph(MakeGlyph(U'あ', 11, 12), &error)) << error;
    EXPECT_TRUE(builder.AddGlyph(MakeGlyph(U'A', 6, 9), &error)) << error;
    return builder.Build(compress);
}

TEST(FontTest, ReadsMetricsAndGlyphsStoredOrCompressed) {
    // Filled by the stored font in the first pass; the compressed font must then expand to the
    // same bytes.
    std::vector<u8> expectedBits;
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        const std::vector<u8> file = BuildFont(compress);
        Font font(file.data(), static_cast<unsigned>(file.size()));
        ASSERT_TRUE(font);
        EXPECT_EQ(font.Ascent(), 10);
        EXPECT_EQ(font.Descent(), 2);

        Font::GlyphInfo info;
        ASSERT_TRUE(font.GetGlyphInfo(info, U'あ'));
        EXPECT_EQ(info.code, U'あ');
        EXPECT_EQ(info.bearingX, -1);
        EXPECT_EQ(info.bearingY, 9);
        EXPECT_EQ(info.width, 11u);
        EXPECT_EQ(info.height, 12u);
        EXPECT_EQ(info.advance, 12u);
        // The box of 11 by 12 is widened to 16 by 16. Four levels follow one another, with sides
        // 16, 8, 4 and 2, which makes 256 + 64 + 16 + 4 = 340 bytes.
        EXPECT_EQ(info.bitmapWidth, 16u);
        EXPECT_EQ(info.bitmapHeight, 16u);
        EXPECT_EQ(info.bitsBytes, 256u + 64 + 16 + 4);
        std::vector<u8> bits(info.bitsBytes);
        ASSERT_TRUE(font.GetGlyphBits(bits.data(), U'あ'));
        // Row 1, column 2 lies at 18 in the bitmap, whose rows are 16 wide, but at 13 in the
        // coverage, whose rows are 11 wide. The value is 13 * 7 = 91.
        EXPECT_EQ(bits[1 * 16 + 2], static_cast<u8>((1 * 11 + 2) * 7));  // box in the top-left corner
        // Column 15 is beyond the box and stays 0.
        EXPECT_EQ(bits[15], 0);
        if (expectedBits.empty()) {
            expectedBits = bits;
        } else {
            EXPECT_EQ(bits, expectedBits);
        }
        // A code inside the table without a glyph is reported as missing; it does not fall back to
        // code 0.
        EXPECT_FALSE(font.GetGlyphInfo(info, U'い'));
        // Beyond the 16-bit table every code falls back to the entry of code 0.
        ASSERT_TRUE(font.GetGlyphInfo(info, 0x1F600));
        EXPECT_EQ(info.width, 4u);
    }
    // Same offset table layout, same glyph cache identity; a different font differs.
    const std::vector<u8> a = BuildFont(false);
    Font fontA(a.data(), static_cast<unsigned>(a.size()));
    tool::FontBuilder other(12, 10, 2);
    std::string error;
    other.AddGlyph(MakeGlyph(U'い', 4, 4), &error);
    const std::vector<u8> b = other.Build(false);
    Font fontB(b.data(), static_cast<unsigned>(b.size()));
    EXPECT_NE(fontA.GetHash(), fontB.GetHash());
}

TEST(FontTest, SmallerLevelsAreHalvedMeans) {
    tool::FontBuilder::Glyph glyph = MakeGlyph(U'A', 2, 2);
    // The 2 by 2 box fills the corner of an 8 by 8 bitmap, so one pixel of the next level averages
    // exactly these four values.
    glyph.coverage = {255, 0, 255, 255};
    const std::vector<u8> bits = tool::FontBuilder::MakeLevels(glyph, 8, 8);
    ASSERT_EQ(bits.size(), 64u + 16 + 4 + 1);
    // The second level starts after the 64 bytes of the first. Adding 2 before dividing rounds to
    // nearest: 767 / 4 gives 191.
    EXPECT_EQ(bits[64], (255 * 3 + 2) / 4);
    EXPECT_EQ(bits[65], 0);
    // The third level averages that 191 with three zeros: 193 / 4 gives 48.
    EXPECT_EQ(bits[64 + 16], (191 + 2) / 4);
}

TEST(FontTest, RejectsRecordsOutsideTheFile) {
    const std::vector<u8> good = BuildFont(false);
    // The table has four bytes per code and is indexed by the code itself; the value found there
    // is the record's position in the file.
    const u32 entry = FontFile::kOffsetTableOffset + U'あ' * 4;
    const u32 offset = FontFile::ReadU32(&good[entry]);
    struct Case {
        const char* name;
        std::vector<u8> file;
    } cases[] = {
        {"record offset past the end", good},
        {"record offset inside the table", good},
        {"bitmap cut short", good},
        {"header cut short", good},
        {"compressed size past the end", good},
    };
    // Each copy gets one defect. The first two change only the table entry, the next two cut the
    // file within the bitmap and within the header, and the last claims 65535 bytes of compressed
    // data.
    FontFile::WriteU32(&cases[0].file[entry], static_cast<u32>(good.size()) + 100);
    FontFile::WriteU32(&cases[1].file[entry], 100);
    cases[2].file.resize(offset + FontFile::kGlyphHeaderBytes + 10);
    cases[3].file.resize(offset + 4);
    FontFile::WriteU16(&cases[4].file[offset + 8], 0xFFFF);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font font(c.file.data(), static_cast<unsigned>(c.file.size()));
        Font::GlyphInfo info;
        EXPECT_EQ(font.GetGlyphPtr(U'あ'), nullptr);
        EXPECT_FALSE(font.GetGlyphInfo(info, U'あ'));
        // Larger than the 340 bytes this glyph needs, so the buffer's size plays no part in the
        // failure.
        std::vector<u8> bits(4096);
        EXPECT_FALSE(font.GetGlyphBits(bits.data(), U'あ'));
    }

    // One byte short of where the records begin. Such a file gives a font that tests false, and
    // its metrics read as 0.
    const std::vector<u8> tooShort(FontFile::kRecordsOffset - 1, 0);
    Font empty(tooShort.data(), static_cast<unsigned>(tooShort.size()));
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Ascent() + empty.Descent(), 0);
    Font::GlyphInfo info;
    EXPECT_FALSE(empty.GetGlyphInfo(info, 0));
}

TEST(FontTest, CompressedGlyphThatDoesNotExpandFullyFails) {
    std::vector<u8> file = BuildFont(true);
    const u32 offset = FontFile::ReadU32(&file[FontFile::kOffsetTableOffset + U'あ' * 4]);
    const u16 packed = FontFile::ReadU16(&file[offset + 8]);
    ASSERT_GT(packed, 4);
    // The header stays whole, so the metrics can still be read; only expanding the bitmap finds
    // that the data stop too early.
    FontFile::WriteU16(&file[offset + 8], static_cast<u16>(packed / 2));  // the data end early
    Font font(file.data(), static_cast<unsigned>(file.size()));
    Font::GlyphInfo info;
    ASSERT_TRUE(font.GetGlyphInfo(info, U'あ'));
    std::vector<u8> bits(info.bitsBytes);
    EXPECT_FALSE(font.GetGlyphBits(bits.data(), U'あ'));
}

TEST(FontTest, BuilderRefusesGlyphsTheFileCannotHold) {
    tool::FontBuilder builder(12, 10, 2);
    std::string error;
    tool::FontBuilder::Glyph glyph = MakeGlyph(0x10000, 2, 2);
    EXPECT_FALSE(builder.AddGlyph(glyph, &error));
    // Each attempt starts from a fresh glyph, so it is refused for one reason alone: a code beyond
    // 16 bits, a width of 129, a bearing of 200, or three coverage values for four pixels.
    glyph = MakeGlyph(U'A', 129, 2);
    EXPECT_FALSE(builder.AddGlyph(glyph, &error));
    glyph = MakeGlyph(U'A', 2, 2);
    glyph.bearingY = 200;
    EXPECT_FALSE(builder.AddGlyph(glyph, &error));
    glyph = MakeGlyph(U'A', 2, 2);
    glyph.coverage.pop_back();
    EXPECT_FALSE(builder.AddGlyph(glyph, &error));
    // A refused glyph must leave nothing behind in the builder.
    EXPECT_EQ(builder.GlyphCount(), 0u);
}

}  // namespace
}  // namespace rinto::test
