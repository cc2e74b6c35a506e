/*
 * Opens one font face with FreeType and turns text into one coverage bitmap per line. Shared keeps
 * the first font that opens for the rest of the process. Render works in two passes: the first
 * places glyphs at whole-pixel pen positions and breaks the lines, the second draws them into
 * bitmaps sized by the first. Both rely on the pixel size that SetSize gives the face and
 * remembers, so the size must be changed only there.
 */
#include "host/FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "host/Files.h"
#include "host/Log.h"

namespace host {
namespace {

// Debian's fonts-noto-cjk; the first face of each collection is the Japanese one.
const char* const kFontCandidates[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

FT_Face Face(void* face) {
    return static_cast<FT_Face>(face);
}

// A glyph with its pen position in pixels from the left edge of its line.
struct PlacedGlyph {
    FT_UInt index;
    int penX;
};

}  // namespace

FontRasterizer* FontRasterizer::Shared() {
    // A static initializer runs once, so a failed search is not repeated: later calls get the same
    // null.
    static std::unique_ptr<FontRasterizer> shared = [] {
        std::vector<std::string> candidates;
        // The configured font comes first; when it is missing or does not open, the search goes on
        // with the built-in paths.
        if (const char* configured = std::getenv("RINTO_HOST_FONT")) candidates.push_back(configured);
        for (const char* path : kFontCandidates) candidates.push_back(path);
        for (const std::string& path : candidates) {
            if (!Files::Exists(path)) continue;
            if (std::unique_ptr<FontRasterizer> font = Open(path)) return font;
        }
        Log("font : no usable font found; text is not drawn");
        return std::unique_ptr<FontRasterizer>();
    }();
    return shared.get();
}

std::unique_ptr<FontRasterizer> FontRasterizer::Open(const std::string& path) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        Log("font : FreeType cannot start");
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        Log("font : cannot open %s", path.c_str());
        FT_Done_FreeType(library);
        return nullptr;
    }
    std::unique_ptr<FontRasterizer> font(new FontRasterizer());
    font->library_ = library;
    font->face_ = face;
    return font;
}

FontRasterizer::~FontRasterizer() {
    // The face must go first: closing the library frees its faces and would leave this handle
    // dangling.
    if (face_) FT_Done_Face(Face(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool FontRasterizer::SetSize(int pixelSize) {
    if (pixelSize <= 0 || pixelSize > 1024) return false;
    if (pixelSize == pixelSize_) return true;
    if (FT_Set_Pixel_Sizes(Face(face_), 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
    pixelSize_ = pixelSize;
    return true;
}

int FontRasterizer::LineHeight(int pixelSize) {
    if (!SetSize(pixelSize)) return 0;
    // FreeType's metrics count 1/64 pixels, and adding 63 before the shift rounds up: 1500 is 23.4
    // pixels and gives 24.
    return static_cast<int>((Face(face_)->size->metrics.height + 63) >> 6);
}

std::vector<TextBitmap> FontRasterizer::Render(const std::string& utf8, int pixelSize, int maxWidthPixels) {
    std::vector<TextBitmap> lines;
    if (!SetSize(pixelSize)) return lines;
    FT_Face face = Face(face_);
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int lineHeight = LineHeight(pixelSize);

    // Lay out first: glyph indices and pen positions per line.
    std::vector<std::vector<PlacedGlyph>> layout(1);
    // The last entry is both the width of the line being filled and the pen position of its next
    // glyph.
    std::vector<int> widths(1, 0);
    for (char32_t code : DecodeUtf8(utf8)) {
        if (code == U'\n') {
            layout.emplace_back();
            widths.push_back(0);
            continue;
        }
        if (code == U'\r') continue;
        if (code == U'\t') code = U' ';
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        const int advance = static_cast<int>((face->glyph->advance.x + 63) >> 6);
        // A glyph too wide for the limit still goes on an empty line, since a break would only
        // leave a blank line above it. With a limit of 50 and advances of 20, the third glyph
        // would end at 60 and so starts a new line.
        if (maxWidthPixels > 0 && widths.back() > 0 && widths.back() + advance > maxWidthPixels) {
            layout.emplace_back();
            widths.push_back(0);
        }
        layout.back().push_back({index, widths.back()});
        widths.back() += advance;
    }

    for (size_t line = 0; line < layout.size(); ++line) {
        TextBitmap bitmap;
        // An empty line still gives a bitmap, one pixel wide, so blank lines keep their height in
        // the result.
        bitmap.width = std::max(1, widths[line]);
        bitmap.height = std::max(1, lineHeight);
        bitmap.coverage.assign(static_cast<size_t>(bitmap.width) * bitmap.height, 0);
        for (const PlacedGlyph& placed : layout[line]) {
            // The face has one glyph slot, overwritten by each load, so the layout kept only
            // indices and each glyph is loaded again to be rendered.
            if (FT_Load_Glyph(face, placed.index, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& source = slot->bitmap;
            const int originX = placed.penX + slot->bitmap_left;
            // bitmap_top counts up from the baseline, rows count down from the top: ascender 20
            // and top 15 start the glyph at row 5.
            const int originY = ascender - slot->bitmap_top;
            for (unsigned row = 0; row < source.rows; ++row) {
                const int y = originY + static_cast<int>(row);
                if (y < 0 || y >= bitmap.height) continue;
                const unsigned char* sourceRow = source.buffer + static_cast<ptrdiff_t>(row) * source.pitch;
                for (unsigned column = 0; column < source.width; ++column) {
                    const int x = originX + static_cast<int>(column);
                    // Parts of a glyph may reach past its advance or left of the pen; what falls
                    // outside the bitmap is clipped.
                    if (x < 0 || x >= bitmap.width) continue;
                    uint8_t& target = bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x];
                    // Where neighbouring glyphs overlap, the larger value wins, so an empty pixel
                    // of one does not erase the other.
                    target = std::max(target, sourceRow[column]);
                }
            }
        }
        lines.push_back(std::move(bitmap));
    }
    return lines;
}

}  // namespace host
