/*
 * Creates the depth and stencil storage a framebuffer needs, either as one packed renderbuffer or
 * as two separate ones. The constructor picks the form from the bound framebuffer's depth bits and
 * the context's strings, and tests separate buffers on a temporary framebuffer before settling for
 * them. Attach later relies on packedFormat_ to choose the attachment points, and Release relies
 * on equal names to recognise a shared buffer. A current GL context is needed throughout,
 * including for destruction.
 */
#include "graphics/DepthStencil.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>

#include "host/Log.h"

namespace rinto {
namespace {

// WebGL 1's packed format and its attachment point; GLES 2 headers do not name them.
constexpr GLenum kDepthStencil = 0x84F9;
constexpr GLenum kDepthStencilAttachment = 0x821A;

// Leaves the new renderbuffer bound; the constructor puts the earlier binding back once all
// buffers exist.
GLuint MakeRenderbuffer(GLenum format, unsigned width, unsigned height) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    return name;
}

unsigned CurrentPackedFormat() {
    return DepthStencil::PackedFormatFor(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                                         reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}

// Many GLES 2 drivers refuse distinct depth and stencil renderbuffers in one framebuffer
// (GL_FRAMEBUFFER_UNSUPPORTED), which would leave every frame undrawn.
bool CanAttachTogether(GLuint depth, GLuint stencil) {
    // The caller's framebuffer is remembered and bound again after the test, so the probe leaves
    // no trace in its attachments.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

unsigned DepthStencil::PackedFormatFor(const char* version, const char* extensions) {
    // WebGL 1 has DEPTH_STENCIL in its core and refuses the GLES extension's format.
    if (version != nullptr && std::strstr(version, "WebGL") != nullptr) return kDepthStencil;
    // For example, "OpenGL ES 2.0" with this extension listed yields the GLES format, and without
    // it 0. A null string simply fails its test.
    if (extensions != nullptr && std::strstr(extensions, "GL_OES_packed_depth_stencil") != nullptr) {
        return GL_DEPTH24_STENCIL8_OES;
    }
    return 0;
}

DepthStencil::DepthStencil(unsigned width, unsigned height, LAYOUT layout) : width_(width), height_(height) {
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    const unsigned packed = CurrentPackedFormat();
    // GL_DEPTH_BITS describes the framebuffer bound at this moment, so the right one must be bound
    // before construction. With a packed format on offer, 24 bits lead to one packed buffer and 16
    // bits to two separate ones; LAYOUT_SEPARATE takes the second path whatever the depth.
    if (layout == LAYOUT_AUTO && depthBits >= 24 && packed != 0) {
        MakePacked(packed);
    } else {
        depth_ = MakeRenderbuffer(GL_DEPTH_COMPONENT16, width, height);
        stencil_ = MakeRenderbuffer(GL_STENCIL_INDEX8, width, height);
        if (!CanAttachTogether(depth_, stencil_)) {
            if (packed != 0) {
                host::Log(
                    "DepthStencil : separate depth and stencil unsupported, using a packed "
                    "buffer");
                // The two rejected buffers must be deleted first, because MakePacked overwrites
                // both names and they would leak.
                Release();
                MakePacked(packed);
            } else {
                host::Log("DepthStencil : separate depth and stencil unsupported");
            }
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
}

// Storing one name in both fields is what marks the buffer as shared for IsPacked and Release.
void DepthStencil::MakePacked(unsigned format) {
    depth_ = MakeRenderbuffer(format, width_, height_);
    stencil_ = depth_;
    packedFormat_ = format;
}

DepthStencil::~DepthStencil() {
    Release();
}

DepthStencil::DepthStencil(DepthStencil&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      depth_(other.depth_),
      stencil_(other.stencil_),
      packedFormat_(other.packedFormat_) {
    // The names now belong to this object; zeroing them keeps the other's destructor from deleting
    // buffers still in use here.
    other.packedFormat_ = 0;
    other.width_ = 0;
    other.height_ = 0;
    other.depth_ = 0;
    other.stencil_ = 0;
}

DepthStencil& DepthStencil::operator=(DepthStencil&& other) noexcept {
    // Without this test a self-assignment would release its own buffers and then copy the zeroed
    // names.
    if (this != &other) {
        Release();
        width_ = other.width_;
        height_ = other.height_;
        depth_ = other.depth_;
        stencil_ = other.stencil_;
        packedFormat_ = other.packedFormat_;
        other.packedFormat_ = 0;
        other.width_ = 0;
        other.height_ = 0;
        other.depth_ = 0;
        other.stencil_ = 0;
    }
    return *this;
}

void DepthStencil::Attach() const {
    // Only WebGL's format goes to the combined point. The GLES packed format falls through, and
    // the same name is attached at both points below.
    if (packedFormat_ == kDepthStencil) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, kDepthStencilAttachment, GL_RENDERBUFFER, depth_);
        return;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil_);
}

void DepthStencil::Release() {
    // A shared buffer is skipped here and deleted once through depth_. Since the names are zeroed
    // afterwards, a repeated call deletes nothing.
    if (stencil_ != depth_ && stencil_ != 0) glDeleteRenderbuffers(1, &stencil_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
    stencil_ = 0;
    packedFormat_ = 0;
}

}  // namespace rinto
