#include "message/GlyphVertexBuffer.h"

#include <GLES2/gl2.h>

#include <utility>

#include "host/Log.h"

namespace rinto {

GlyphVertexBuffer::GlyphVertexBuffer(GlyphVertexBuffer&& other) noexcept
    : buffer_(std::exchange(other.buffer_, 0)) {}

GlyphVertexBuffer& GlyphVertexBuffer::operator=(GlyphVertexBuffer&& other) noexcept {
    if (this != &other) {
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
    while (glGetError() != GL_NO_ERROR) {
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLenum error = glGetError();
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    if (buffer == 0 || error != GL_NO_ERROR) {
        host::Log("GlyphVertexBuffer : %zu vertices refused (0x%04x)\n", vertices.size() / kFloatsPerVertex, error);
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

}  // namespace rinto
