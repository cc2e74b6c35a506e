// The process-wide glyph cache: one GL texture per (font, code point), shared by every text that
// shows the character and deleted when the last GlyphRef to it goes away.
// GL thread only, like everything that owns GL objects.
#pragma once

#include <cstddef>

#include "base/Types.h"

namespace rinto {

class Font;

class FontTexture {
public:
    struct Glyph {
        int refCount = 0;
        u32 fontHash = 0;
        char32_t code = 0;
        int offsetX = 0;  // pen position to the left of the glyph box
        int offsetY = 0;  // baseline to the top of the box; negative above the baseline
        unsigned width = 0;
        unsigned height = 0;
        unsigned advance = 0;
        int ascent = 0;
        int descent = 0;
        float uExtent = 0.0f;  // the box's share of the texture
        float vExtent = 0.0f;
        unsigned texture = 0;  // GL name; 0 for a glyph with an empty bitmap
    };

    // Holds one reference to a cached glyph, or nothing.
    class GlyphRef {
    public:
        GlyphRef() = default;
        // Empty when the font has no such glyph.
        GlyphRef(const Font* font, char32_t code);
        GlyphRef(const GlyphRef& other);
        GlyphRef(GlyphRef&& other) noexcept;
        GlyphRef& operator=(const GlyphRef& other);
        GlyphRef& operator=(GlyphRef&& other) noexcept;
        ~GlyphRef();

        // Replaces the held glyph; false (and empty) when the font has none for the code or its
        // bitmap is broken.
        bool Create(const Font* font, char32_t code);
        void Destroy();

        explicit operator bool() const { return glyph_ != nullptr; }
        const Glyph* Get() const { return glyph_; }
        const Glyph* operator->() const { return glyph_; }

    private:
        Glyph* glyph_ = nullptr;
    };

    // Number of glyphs alive in the cache (debug overlay, tests).
    static std::size_t CachedGlyphCount();
};

}  // namespace rinto
