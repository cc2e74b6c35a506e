/*
 * Runs the tool's fnt and view commands in-process through RunToolCommand and judges them by exit
 * status and by the files they write. A font built from the system's Noto file is read back with
 * the runtime's Font class, and a picture rendered with such a font is checked through its PNG
 * header. FontCharset, which turns range text into code points, is called directly. Tests that
 * need the Noto file skip themselves where it is not installed. Status 2 stands for bad arguments,
 * 1 for work that failed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fnt/FontCharset.h"
#include "graphics/Font.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace rinto::test {
namespace {

constexpr const char* kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

std::vector<u8> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FntCommandTest, BuildsAFontTheRuntimeReads) {
    if (!std::filesystem::exists(kNoto)) GTEST_SKIP() << "needs " << kNoto;
    const test::TempDir temp("rinto-fnt");
    const auto& dir = temp.path();
    const auto chars = dir / "chars.txt";
    std::ofstream(chars) << "漢字かな。\n";
    const auto out = dir / "small.fnt";
    ASSERT_EQ(RunToolCommand({"fnt", "build", out.string(), kNoto, "--size", "32", "--chars", chars.string(),
                              "--ranges", "41-43,3000", "--compress"}),
              0);

    const std::vector<u8> file = ReadAll(out);
    Font font(file.data(), static_cast<unsigned>(file.size()));
    ASSERT_TRUE(font);
    // The --size value is the full line height, so the two parts must add up to exactly 32.
    EXPECT_EQ(font.Ascent() + font.Descent(), 32);
    Font::GlyphInfo info;
    for (char32_t code : std::u32string(U"漢字かな。ABC")) {
        ASSERT_TRUE(font.GetGlyphInfo(info, code)) << static_cast<unsigned>(code);
        EXPECT_GT(info.width, 2u);
        EXPECT_EQ(info.bitmapWidth & (info.bitmapWidth - 1), 0u);  // powers of two for mipmaps
        // GetGlyphInfo has to come first, because it supplies the buffer size that GetGlyphBits
        // fills.
        std::vector<u8> bits(info.bitsBytes);
        EXPECT_TRUE(font.GetGlyphBits(bits.data(), code));
    }
    ASSERT_TRUE(font.GetGlyphInfo(info, U'漢'));
    EXPECT_NEAR(info.advance, 32u, 1u);
    ASSERT_TRUE(font.GetGlyphInfo(info, 0x3000));  // the ideographic space: advance only
    EXPECT_EQ(info.width, 0u);
    EXPECT_GT(info.advance, 0u);
    // D is the first code after the range 41-43 and is not in chars.txt, so this catches a range
    // end that runs one too far.
    EXPECT_FALSE(font.GetGlyphInfo(info, U'D'));

    EXPECT_EQ(RunToolCommand({"fnt", "list", out.string(), "漢", "U+0041"}), 0);
    EXPECT_EQ(RunToolCommand({"fnt", "list", out.string(), "U+0044"}), 1);  // not in the font
    std::filesystem::remove_all(dir);
}

TEST(FntCommandTest, RejectsBadInput) {
    // The same path is the output of the builds below and the input of the final list. That list
    // gives 1 only because no file was left there by the refused builds.
    const auto missing = (std::filesystem::temp_directory_path() / "rinto-no-such.fnt").string();
    EXPECT_EQ(RunToolCommand({"fnt"}), 2);
    EXPECT_EQ(RunToolCommand({"fnt", "build", missing, kNoto}), 2);                   // no size
    EXPECT_EQ(RunToolCommand({"fnt", "build", missing, kNoto, "--size", "500"}), 2);  // beyond the record
    EXPECT_EQ(RunToolCommand({"fnt", "build", missing, kNoto, "--size", "20", "--ranges", "zz"}), 2);
    // The arguments are well formed here, so the failure comes from opening the source font and
    // gives 1 instead of 2.
    EXPECT_EQ(
        RunToolCommand({"fnt", "build", missing, "/no/such/font.ttf", "--size", "20", "--ranges", "41"}), 1);
    EXPECT_EQ(RunToolCommand({"fnt", "list", missing}), 1);
}

TEST(FontCharsetTest, DefaultCoversWhatScenarioTextCanHold) {
    const std::set<char32_t> set = tool::FontCharset::Default();
    for (char32_t code : std::u32string(U"A~ｱﾟあ漢…「」ー①￢＼　")) {
        EXPECT_TRUE(set.count(code)) << static_cast<unsigned>(code);
    }
    EXPECT_FALSE(set.count(0xE000));  // user-defined codes
    // The sum is 0x40A2, a rare ideograph in CJK Extension A, which the default set leaves out.
    EXPECT_FALSE(set.count(0x3042 + 0x60 + 0x1000));
    EXPECT_GT(set.size(), 7000u);

    std::set<char32_t> ranges;
    std::string error;
    EXPECT_TRUE(tool::FontCharset::AddRanges("U+20-22,3000", &ranges, &error));
    // Numbers are hexadecimal with an optional U+, and both ends of a range count: 20-22 adds
    // three codes.
    EXPECT_EQ(ranges, (std::set<char32_t>{0x20, 0x21, 0x22, 0x3000}));
    EXPECT_FALSE(tool::FontCharset::AddRanges("30-20", &ranges, &error));
    // One past 10FFFF, the last Unicode code point.
    EXPECT_FALSE(tool::FontCharset::AddRanges("110000", &ranges, &error));
}

}  // namespace
}  // namespace rinto::test

namespace rinto::test {
namespace {

TEST(ViewTextCommandTest, RendersMarkupToAPicture) {
    if (!std::filesystem::exists(kNoto)) GTEST_SKIP() << "needs " << kNoto;
    const test::TempDir temp("rinto-view");
    const auto& dir = temp.path();
    const auto font = (dir / "font.fnt").string();
    ASSERT_EQ(
        RunToolCommand({"fnt", "build", font, kNoto, "--size", "24", "--ranges", "3041-3093,4E00-4E10"}), 0);
    const auto png = (dir / "text.png").string();
    ASSERT_EQ(RunToolCommand({"view", "--font", font, "--out", png, "--width", "120", "--size", "24",
                              "--text", "@bいち.@<一@>@c900.あいうえおかきくけこ"}),
              0);
    const std::vector<u8> bytes = ReadAll(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0);
    // PNG integers are big-endian. The width sits at byte 16, after the 8-byte signature and the
    // length and type of the IHDR chunk, and the height follows at 20. Widening to u32 before the
    // shift keeps a high top byte out of the sign bit.
    const auto be32 = [&](size_t at) {
        return u32(bytes[at]) << 24 | u32(bytes[at + 1]) << 16 | u32(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 120u);  // wrapped to the width: eleven 24-pixel glyphs do not fit one line
    // Five 24-pixel glyphs fill 120 pixels, so eleven need three lines, which is more than 48
    // pixels.
    EXPECT_GT(be32(20), 2u * 24);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rinto::test
