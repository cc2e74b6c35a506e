// The browser's FontRasterizer: the page's own fonts drawn on a 2D canvas, so the player carries
// no font file. Lines break and wrap as on the desktop; the coverage is the canvas's alpha.
#include "host/FontRasterizer.h"

#include <algorithm>

#include "host/Log.h"

extern "C" {
// host/web/library_rinto.js; each runs on the page's main thread.
int rinto_text_available();
int rinto_text_line_height(const char* family, int pixelSize);
int rinto_text_layout(const char* family, const char* utf8, int pixelSize, int maxWidthPixels);
int rinto_text_line_width(int line);
void rinto_text_line_copy(int line, unsigned char* coverage);
}

namespace host {
namespace {

// Debian's fonts-noto-cjk, which the desktop reads from its files, first; then what the browser has.
constexpr const char* kFamilies = "\"Noto Sans CJK JP\", \"Noto Sans JP\", sans-serif";

}  // namespace

FontRasterizer* FontRasterizer::Shared() {
    static std::unique_ptr<FontRasterizer> shared = [] {
        std::unique_ptr<FontRasterizer> font = Open(kFamilies);
        if (!font) Log("font : no 2D canvas in this page; text is not drawn");
        return font;
    }();
    return shared.get();
}

// The browser finds the font files itself: `path` is not read, every rasterizer draws with the
// page's fonts.
std::unique_ptr<FontRasterizer> FontRasterizer::Open(const std::string&) {
    if (!rinto_text_available()) return nullptr;
    return std::unique_ptr<FontRasterizer>(new FontRasterizer());
}

FontRasterizer::~FontRasterizer() = default;

bool FontRasterizer::SetSize(int pixelSize) {
    return pixelSize > 0 && pixelSize <= 1024;
}

int FontRasterizer::LineHeight(int pixelSize) {
    if (!SetSize(pixelSize)) return 0;
    return rinto_text_line_height(kFamilies, pixelSize);
}

std::vector<TextBitmap> FontRasterizer::Render(const std::string& utf8, int pixelSize, int maxWidthPixels) {
    std::vector<TextBitmap> lines;
    if (!SetSize(pixelSize)) return lines;
    const int height = std::max(1, LineHeight(pixelSize));
    const int count = rinto_text_layout(kFamilies, utf8.c_str(), pixelSize, maxWidthPixels);
    for (int line = 0; line < count; ++line) {
        TextBitmap bitmap;
        bitmap.width = std::max(1, rinto_text_line_width(line));
        bitmap.height = height;
        bitmap.coverage.assign(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height), 0);
        rinto_text_line_copy(line, bitmap.coverage.data());
        lines.push_back(std::move(bitmap));
    }
    return lines;
}

}  // namespace host
