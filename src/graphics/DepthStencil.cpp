#include "graphics/DepthStencil.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace rinto {
namespace {

GLuint MakeRenderbuffer(GLenum format, unsigned width, unsigned height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    return name;
}

}  // namespace

DepthStencil::DepthStencil(unsigned width, unsigned height, LAYOUT layout)
    : width_(width), height_(height) {
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (layout == LAYOUT_AUTO && depthBits >= 24) {
        depth_ = MakeRenderbuffer(GL_DEPTH24_STENCIL8_OES, width, height);
        stencil_ = depth_;
    } else {
        depth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT16, width, height);
        stencil_ = MakeRenderbuffer(GL_STENCIL_INDEX8, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
}

DepthStencil::~DepthStencil() { Release(); }

DepthStencil::DepthStencil(DepthStencil&& other) noexcept
    : width_(other.width_), height_(other.height_), depth_(other.depth_),
      stencil_(other.stencil_) {
    other.width_ = 0;
    other.height_ = 0;
    other.depth_ = 0;
    other.stencil_ = 0;
}

DepthStencil& DepthStencil::operator=(DepthStencil&& other) noexcept {
    if (this != &other) {
        Release();
        width_ = other.width_;
        height_ = other.height_;
        depth_ = other.depth_;
        stencil_ = other.stencil_;
        other.width_ = 0;
        other.height_ = 0;
        other.depth_ = 0;
        other.stencil_ = 0;
    }
    return *this;
}

void DepthStencil::Attach() const {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
}

void DepthStencil::Release() {
    if (stencil_ != depth_ && stencil_ != 0) glDeleteRenderbuffers(1, &stencil_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
    stencil_ = 0;
}

}  // namespace rinto
