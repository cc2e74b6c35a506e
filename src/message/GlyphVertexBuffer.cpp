/*
 * Uploads glyph quads to a GL buffer that one object owns, and works out the quads and outline
 * offsets beforehand on the CPU. AppendQuad adds the four vertices of a character to a list, and
 * Create then uploads such a list in place of the old contents. Buffer name 0 stands for an empty
 * object, which is why a move leaves 0 behind and Destroy may be called repeatedly.
 */
#include "message/GlyphVertexBuffer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <utility>

#include "host/Log.h"

namespace rinto {

GlyphVertexBuffer::GlyphVertexBuffer(GlyphVertexBuffer&& other) noexcept
    : buffer_(std::exchange(other.buffer_, 0)) {}

GlyphVertexBuffer& GlyphVertexBuffer::operator=(GlyphVertexBuffer&& other) noexcept {
    if (this != &other) {
        // The own buffer must go first, or its name would be overwritten and could no longer be
        // deleted.
        Destroy();
        buffer_ = std::exchange(other.buffer_, 0);
    }
    return *this;
}

bool GlyphVertexBuffer::Create(const std::vector<float>& vertices) {
    Destroy();
    if (vertices.empty()) return true;
    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Drains errors left by earlier GL calls, so that the check after glBufferData reports this
    // upload alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLenum error = glGetError();
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    if (buffer == 0 || error != GL_NO_ERROR) {
        host::Log("GlyphVertexBuffer : %zu vertices refused (0x%04x)\n", vertices.size() / kFloatsPerVertex,
                  error);
        if (buffer) glDeleteBuffers(1, &buffer);
        return false;
    }
    buffer_ = buffer;
    return true;
}

void GlyphVertexBuffer::Destroy() {
    if (buffer_ == 0) return;
    GLuint buffer = buffer_;
    glDeleteBuffers(1, &buffer);
    buffer_ = 0;
}

bool GlyphVertexBuffer::AppendQuad(std::vector<float>& vertices, const FontTexture::Glyph& glyph, float x,
                                   float y, float scaleX, float scaleY, float growPixels, float rTop,
                                   float rBottom) {
    // Written as !(scale > 0) the test also catches NaN, which a test for <= 0 would let through.
    if (glyph.width == 0 || glyph.height == 0 || !(scaleX > 0.0f) || !(scaleY > 0.0f)) {
        vertices.insert(vertices.end(), 4 * kFloatsPerVertex, 0.0f);
        return false;
    }
    const float width = static_cast<float>(glyph.width) * scaleX;
    const float height = static_cast<float>(glyph.height) * scaleY;
    const float left = x + scaleX * static_cast<float>(glyph.offsetX) - growPixels;
    const float top = y + scaleY * static_cast<float>(glyph.offsetY) - growPixels;
    const float right = left + width + 2 * growPixels;
    const float bottom = top + height + 2 * growPixels;
    // The texture edges move by the same share as the quad, so growing it does not stretch the
    // glyph: a quad 20 pixels wide grown by 2 has pu 0.1, and u runs from -0.1 to 1.1 times
    // uExtent.
    const float pu = growPixels / width;
    const float pv = growPixels / height;
    const float u0 = -pu * glyph.uExtent;
    const float u1 = (1 + pu) * glyph.uExtent;
    const float v0 = -pv * glyph.vExtent;
    const float v1 = (1 + pv) * glyph.vExtent;
    const float quad[4][kFloatsPerVertex] = {{left, top, u0, v0, rTop},
                                             {right, top, u1, v0, rTop},
                                             {left, bottom, u0, v1, rBottom},
                                             {right, bottom, u1, v1, rBottom}};
    for (const auto& vertex : quad) vertices.insert(vertices.end(), vertex, vertex + kFloatsPerVertex);
    return true;
}

void GlyphVertexBuffer::OutlineSamples(const FontTexture::Glyph& glyph, float scaleX, float scaleY,
                                       float pixels, float* samples) {
    std::fill(samples, samples + 16, 0.0f);
    // A space has no box: there is nothing to outline, and its size must not divide.
    if (glyph.width == 0 || glyph.height == 0 || !(scaleX > 0.0f) || !(scaleY > 0.0f)) return;
    // About 1 / sqrt(2), so the diagonal samples lie as far from the centre as the straight ones.
    constexpr float kDiagonal = 0.707f;
    // Screen pixels become font pixels, then texture units: 2 pixels at scale 0.5 are 4 font
    // pixels, a tenth of uExtent for a glyph 40 wide.
    const float du = pixels / scaleX * glyph.uExtent / static_cast<float>(glyph.width);
    const float dv = pixels / scaleY * glyph.vExtent / static_cast<float>(glyph.height);
    const float offsets[16] = {
        -kDiagonal * du, -kDiagonal * dv, 0, -dv, kDiagonal * du, -kDiagonal * dv, -du, 0, du, 0,
        -kDiagonal * du, kDiagonal * dv,  0, dv,  kDiagonal * du, kDiagonal * dv};
    std::copy(offsets, offsets + 16, samples);
}

}  // namespace rinto
