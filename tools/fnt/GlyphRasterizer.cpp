/*
 * Opens a font with FreeType and renders single characters into the coverage boxes that
 * FontBuilder takes. Open starts the library, picks a face, sets the pixel size and splits it into
 * ascent and descent; Render depends on that face and size. Each Render call loads the glyph into
 * the face's one slot, replacing the previous glyph, and copies the pixels out before it returns.
 * The object owns both the library and the face, and its destructor releases them.
 */
#include "fnt/GlyphRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>

namespace rinto::tool {
namespace {

constexpr unsigned kMarginPixels = 1;

FT_Library Library(void* p) {
    return static_cast<FT_Library>(p);
}
FT_Face Face(void* p) {
    return static_cast<FT_Face>(p);
}

// Goes by the family name: one ending in "Sans JP" matches, while "Sans Mono JP" does not. A face
// without a name does not match either.
bool IsJapaneseFace(FT_Face face) {
    if (!face->family_name) return false;
    const std::string name = face->family_name;
    const bool japanese = name.size() >= 2 && name.compare(name.size() - 2, 2, "JP") == 0;
    return japanese && name.find("Mono") == std::string::npos;
}

}  // namespace

std::unique_ptr<GlyphRasterizer> GlyphRasterizer::Open(const std::string& path, int faceIndex,
                                                       unsigned pixelSize, std::string* error) {
    std::unique_ptr<GlyphRasterizer> rasterizer(new GlyphRasterizer());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "FreeType does not start";
        return nullptr;
    }
    // Stored at once, so that the early returns below release the library through the destructor.
    rasterizer->library_ = library;

    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex < 0 ? 0 : faceIndex, &face) != 0) {
        *error = "cannot open " + path + " as a font";
        return nullptr;
    }
    // Searches only when the caller named no face and the first one does not match. The first
    // match replaces it; without a match face 0 stays.
    if (faceIndex < 0 && face->num_faces > 1 && !IsJapaneseFace(face)) {
        for (FT_Long i = 1; i < face->num_faces; ++i) {
            FT_Face candidate = nullptr;
            if (FT_New_Face(library, path.c_str(), i, &candidate) != 0) continue;
            if (IsJapaneseFace(candidate)) {
                FT_Done_Face(face);
                face = candidate;
                break;
            }
            FT_Done_Face(candidate);
        }
    }
    rasterizer->face_ = face;
    // A width of 0 tells FreeType to use the same value as for the height.
    if (FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0) {
        *error = "the font has no size " + std::to_string(pixelSize);
        return nullptr;
    }

    // Split the pixel size as the typographic metrics split the em; the hhea ascender and
    // descender of CJK fonts add line gap, which would shrink the text in the layouter.
    double ascender = face->ascender;
    // FreeType gives the descender as a negative number below the baseline; here it becomes a
    // length.
    double descender = -static_cast<double>(face->descender);
    // FreeType marks a missing OS/2 table with version 0xFFFF. Typographic metrics without a
    // positive sum are passed over too.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
        ascender = os2->sTypoAscender;
        descender = -static_cast<double>(os2->sTypoDescender);
    }
    // Guards the division below; with these values 20 pixels split into 16 and 4.
    if (ascender + descender <= 0) {
        ascender = 0.8;
        descender = 0.2;
    }
    // With 880 and 120 units at 24 pixels the ascent is 21.12, rounded to 21. The descent is the
    // remainder, 3, so the two always add up to the pixel size.
    rasterizer->ascent_ = static_cast<int>(std::lround(pixelSize * ascender / (ascender + descender)));
    rasterizer->descent_ = static_cast<int>(pixelSize) - rasterizer->ascent_;
    return rasterizer;
}

GlyphRasterizer::~GlyphRasterizer() {
    // The face goes first, because FT_Done_FreeType also destroys the faces still open in the
    // library.
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(Library(library_));
}

std::string GlyphRasterizer::FamilyName() const {
    const FT_Face face = Face(face_);
    std::string name = face->family_name ? face->family_name : "?";
    if (face->style_name) name += std::string(" ") + face->style_name;
    return name;
}

bool GlyphRasterizer::Render(char32_t code, FontBuilder::Glyph* glyph, std::string* error) {
    const FT_Face face = Face(face_);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is FreeType's answer for a character the font lacks. `error` stays untouched, which
    // tells the caller that this is no failure.
    if (index == 0) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        char text[64];
        std::snprintf(text, sizeof(text), "U+%04X does not render", static_cast<unsigned>(code));
        *error = text;
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->code = code;
    // The advance is in 1/64 pixel; adding 32 rounds it to the nearest pixel, so 810 (12.66) gives
    // 842 >> 6 = 13.
    glyph->advance = static_cast<unsigned>((slot->advance.x + 32) >> 6);
    // A glyph with nothing to draw (a space) keeps only its advance.
    if (bitmap.width == 0 || bitmap.rows == 0) {
        glyph->bearingX = glyph->bearingY = 0;
        glyph->boxWidth = glyph->boxHeight = 0;
        glyph->coverage.clear();
        return true;
    }
    // The box keeps a clear margin around the ink: the texture clamps to its edge, and the
    // border pass samples up to 3.5 pixels outside the box, which must read as empty there.
    const unsigned width = bitmap.width + 2 * kMarginPixels;
    // The box starts one pixel further left and higher than the ink, so the bearings shift with it
    // and the ink keeps its place.
    glyph->bearingX = slot->bitmap_left - static_cast<int>(kMarginPixels);
    glyph->bearingY = slot->bitmap_top + static_cast<int>(kMarginPixels);
    glyph->boxWidth = width;
    glyph->boxHeight = bitmap.rows + 2 * kMarginPixels;
    glyph->coverage.assign(static_cast<std::size_t>(width) * glyph->boxHeight, 0);
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        // Pitch is the distance between rows in bytes; it may exceed the width and may be
        // negative, hence the signed arithmetic.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        u8* out = &glyph->coverage[static_cast<std::size_t>(y + kMarginPixels) * width + kMarginPixels];
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(out, row, bitmap.width);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Mono bitmaps pack eight pixels into a byte, the leftmost in the highest bit.
            for (unsigned x = 0; x < bitmap.width; ++x) out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        } else {
            *error = "unsupported FreeType pixel mode";
            return false;
        }
    }
    return true;
}

}  // namespace rinto::tool
