// Renders glyphs of a TrueType or OpenType font with FreeType at one pixel size, as 8-bit coverage.
#pragma once

#include <memory>
#include <string>

#include "fnt/FontBuilder.h"

namespace rinto::tool {

class GlyphRasterizer {
public:
    // Null with `error` set when the file cannot be opened or has no such face. A face index of
    // -1 picks the Japanese face of a collection (the first whose family name ends in "JP" and
    // is not monospaced), else face 0.
    static std::unique_ptr<GlyphRasterizer> Open(const std::string& path, int faceIndex, unsigned pixelSize,
                                                 std::string* error);
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Line metrics in pixels, ascent + descent = the pixel size, split as the font's typographic
    // ascender and descender are.
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    std::string FamilyName() const;

    // False when the font has no glyph for the code (no error), or with `error` set when
    // FreeType fails to render it.
    bool Render(char32_t code, FontBuilder::Glyph* glyph, std::string* error);

private:
    GlyphRasterizer() = default;

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    int ascent_ = 0;
    int descent_ = 0;
};

}  // namespace rinto::tool
