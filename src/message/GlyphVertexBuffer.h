// Owns one static GL array buffer of glyph quads: four vertices per character as a triangle
// strip, kFloatsPerVertex floats each (x, y, u, v, r), the layout SHADER_FONT and
// SHADER_FONT_BORDER read. GL thread only.
#pragma once

#include <vector>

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

private:
    unsigned buffer_ = 0;
};

}  // namespace rinto
