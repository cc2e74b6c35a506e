// A pre-rendered bitmap font (".fnt", see FontFile.h): one greyscale glyph with four coverage
// levels per UTF-16 code point. Immutable after construction, so any thread may read it.
#pragma once

#include <memory>

#include "base/Buffer.h"
#include "base/Types.h"

namespace rinto {

class Font {
public:
    struct GlyphInfo {
        char32_t code = 0;
        int bearingX = 0;
        int bearingY = 0;
        unsigned width = 0;  // glyph box
        unsigned height = 0;
        unsigned advance = 0;
        unsigned bitmapWidth = 0;
        unsigned bitmapHeight = 0;
        unsigned bitsBytes = 0;  // all four levels, uncompressed
    };

    // Copies the file image. A file too short for its header and offset table gives a font
    // without glyphs (operator bool false, metrics 0) and a log line.
    Font(const void* data, unsigned size);

    explicit operator bool() const { return valid_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    // CRC-32 of the offset table; identifies the font in the glyph cache.
    u32 GetHash() const { return hash_; }

    // The glyph record, or null when the font has no glyph for the code or the record does not lie
    // within the file. Codes above 0xFFFF use the entry of code 0.
    const u8* GetGlyphPtr(char32_t code) const;
    bool GetGlyphInfo(GlyphInfo& info, char32_t code) const;
    // Writes all four levels (GlyphInfo::bitsBytes) to `dst`, which may be null when that is 0.
    // False when the glyph is missing or its compressed data do not expand to exactly that size.
    bool GetGlyphBits(void* dst, char32_t code) const;

private:
    Buffer data_;
    u32 hash_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
    bool valid_ = false;
};

// The system font, loaded at start-up; null until then. Used on the GL thread.
extern std::unique_ptr<Font> g_sysFont;

}  // namespace rinto
