// Turns UTF-8 text into coverage bitmaps with FreeType and a CJK font from the system's packages,
// so the screens shown before any archive is mounted can print Japanese. GL thread only (one
// FreeType library, not shared across threads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Utf8.h"

namespace host {

struct TextBitmap {
    int width = 0;
    int height = 0;
    // One byte of coverage per pixel, row 0 at the top.
    std::vector<uint8_t> coverage;
};

class FontRasterizer {
public:
    // The shared instance; null (logged once) when no usable font file is found.
    static FontRasterizer* Shared();
    // Tries `path` (face 0) and returns null with a log line when it cannot be loaded.
    static std::unique_ptr<FontRasterizer> Open(const std::string& path);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // One bitmap per line: lines break at '\n' and, when `maxWidthPixels` > 0, before a
    // character that would cross it. Malformed UTF-8 becomes U+FFFD; characters the font lacks
    // draw as its missing-glyph box.
    std::vector<TextBitmap> Render(const std::string& utf8, int pixelSize, int maxWidthPixels);
    // Height of one line at `pixelSize`.
    int LineHeight(int pixelSize);

private:
    FontRasterizer() = default;
    bool SetSize(int pixelSize);

    // FreeType's; the browser's rasterizer draws on a canvas and keeps none of them.
    [[maybe_unused]] void* library_ = nullptr;
    [[maybe_unused]] void* face_ = nullptr;
    [[maybe_unused]] int pixelSize_ = 0;
};

}  // namespace host
