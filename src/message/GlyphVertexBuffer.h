// Owns one static GL array buffer of glyph quads: four vertices per character as a triangle
// strip, kFloatsPerVertex floats each (x, y, u, v, r), the layout SHADER_FONT and
// SHADER_FONT_BORDER read, and builds those quads and their outline samples. GL thread only.
#pragma once

#include <vector>

#include "graphics/FontTexture.h"

namespace rinto {

class GlyphVertexBuffer {
public:
    static constexpr int kFloatsPerVertex = 5;

    GlyphVertexBuffer() = default;
    ~GlyphVertexBuffer() { Destroy(); }
    GlyphVertexBuffer(const GlyphVertexBuffer&) = delete;
    GlyphVertexBuffer& operator=(const GlyphVertexBuffer&) = delete;
    GlyphVertexBuffer(GlyphVertexBuffer&& other) noexcept;
    GlyphVertexBuffer& operator=(GlyphVertexBuffer&& other) noexcept;

    // Replaces the contents; false (logged, and empty) when GL refuses the buffer. An empty
    // `vertices` only destroys. The array buffer bound before is bound again.
    bool Create(const std::vector<float>& vertices);
    void Destroy();

    explicit operator bool() const { return buffer_ != 0; }
    unsigned GetBuffer() const { return buffer_; }

    // Appends the strip of `glyph` with its pen at (x, baseline y), scaled by (scaleX, scaleY)
    // from font pixels and grown by `growPixels` on every side (negative shrinks), the texture
    // coordinates following the quad; rTop and rBottom are the colour gradient's position at the
    // two edges. A glyph with an empty box or a scale of 0 gets a degenerate strip, so that the
    // vertex index of every later character stays 4 x its position; false then.
    static bool AppendQuad(std::vector<float>& vertices, const FontTexture::Glyph& glyph, float x, float y,
                           float scaleX, float scaleY, float growPixels, float rTop, float rBottom);
    // The eight texture offsets of an outline `pixels` wide around the glyph drawn at that scale,
    // as (u, v) pairs into `samples` (16 floats), ready for u_dists. All 0 for an empty glyph.
    static void OutlineSamples(const FontTexture::Glyph& glyph, float scaleX, float scaleY, float pixels,
                               float* samples);

private:
    unsigned buffer_ = 0;
};

}  // namespace rinto
