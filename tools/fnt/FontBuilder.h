// Writes ".fnt" files (layout in graphics/FontFile.h) from level-0 glyph coverage: makes the
// power-of-two bitmaps, the three smaller levels and the offset table, and optionally
// LZSS2-compresses each glyph. Independent of any rasteriser, so tests can build small fonts.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

class FontBuilder {
public:
    // Bitmaps are powers of two (GLES 2.0 mipmaps need them) of at least 8, so that all four
    // levels hold pixels, and fit the record's byte-wide size.
    static constexpr unsigned kMinBitmapSide = 8;
    static constexpr unsigned kMaxBitmapSide = 128;

    struct Glyph {
        char32_t code = 0;
        int bearingX = 0;  // pen position to the left of the box
        int bearingY = 0;  // baseline up to the top of the box
        unsigned boxWidth = 0;
        unsigned boxHeight = 0;
        unsigned advance = 0;
        std::vector<u8> coverage;  // boxWidth × boxHeight, rows top down
    };

    FontBuilder(unsigned pixelSize, int ascent, int descent);

    // False with `error` set when the glyph cannot be stored: code above 0xFFFF, bearings beyond
    // a signed byte, advance above 255, a box larger than kMaxBitmapSide, or coverage of the
    // wrong size. A second glyph for a code replaces the first.
    bool AddGlyph(const Glyph& glyph, std::string* error);
    std::size_t GlyphCount() const { return glyphs_.size(); }

    // The whole file. A compressed glyph is stored as it is when compression does not make it
    // smaller or its compressed size does not fit the record's 16-bit field.
    std::vector<u8> Build(bool compress) const;

    static unsigned BitmapSide(unsigned boxSide);
    // Level-0 bitmap (box in the top-left corner) followed by the three halved levels.
    static std::vector<u8> MakeLevels(const Glyph& glyph, unsigned width, unsigned height);

private:
    unsigned pixelSize_;
    int ascent_;
    int descent_;
    std::vector<Glyph> glyphs_;  // sorted by code
};

}  // namespace rinto::tool
