/*
 * Builds a font in memory from solid square glyphs that stand on the baseline, so a test can work
 * out by hand where a letter's pixels fall.
 */
#include "TestFont.h"

#include <string>
#include <vector>

#include "base/UTF.h"
#include "fnt/FontBuilder.h"

namespace rinto::test {

std::unique_ptr<Font> MakeTestFont(bool compress) {
    tool::FontBuilder builder(10, 8, 2);
    auto add = [&](char32_t code, unsigned advance, unsigned box) {
        tool::FontBuilder::Glyph glyph;
        glyph.code = code;
        glyph.bearingX = 0;
        glyph.bearingY = static_cast<int>(box);
        glyph.boxWidth = box;
        glyph.boxHeight = box;
        glyph.advance = advance;
        // Full coverage gives a glyph no soft edges of its own. The space has a box of 0 and so an
        // empty bitmap, but still advances by 5.
        glyph.coverage.assign(static_cast<size_t>(box) * box, 255);
        std::string error;
        builder.AddGlyph(glyph, &error);
    };
    for (char32_t c : UTF::ToUTF32("あいうえお字本文ー「」『』（）。、…！？")) add(c, 10, 6);
    for (char32_t c = 'A'; c <= 'Z'; ++c) add(c, 10, 6);
    for (char32_t c = 'a'; c <= 'z'; ++c) add(c, 10, 6);
    add('i', 4, 2);
    add('j', 6, 4);
    add('W', 20, 8);
    add(' ', 5, 0);
    const std::vector<u8> file = builder.Build(compress);
    return std::make_unique<Font>(file.data(), static_cast<unsigned>(file.size()));
}

}  // namespace rinto::test
