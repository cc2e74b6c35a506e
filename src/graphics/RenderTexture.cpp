/*
 * Owns a texture that can be drawn into, copied or cleared. The object keeps no framebuffer: Clone
 * and ClearBits attach the texture they write to a temporary one, work only if it is complete, and
 * let the scope ends put the old binding and colour mask back. Other state, such as the viewport
 * or the clear colour, is saved by hand and restored at the end. Moves hand over the GL name and
 * zero the source, so just one object deletes it.
 */
#include "graphics/RenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

#include "base/Color.h"
#include "base/Matrix.h"
#include "graphics/Shaders.h"
#include "graphics/TextureFormat.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "host/TextureUpload.h"

namespace rinto {
namespace {

// Colour writes may have been switched off (BLEND_NO_COLOR); a copy or a clear must not be lost
// to that, so the mask is opened for the duration and put back.
class ColorMaskScope {
public:
    ColorMaskScope() {
        glGetBooleanv(GL_COLOR_WRITEMASK, mask_);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~ColorMaskScope() { glColorMask(mask_[0], mask_[1], mask_[2], mask_[3]); }
    ColorMaskScope(const ColorMaskScope&) = delete;
    ColorMaskScope& operator=(const ColorMaskScope&) = delete;

private:
    GLboolean mask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

// A framebuffer made for one operation on a texture; the previous binding comes back with it.
class TemporaryFramebuffer {
public:
    explicit TemporaryFramebuffer(GLuint texture) {
        // The old binding has to be read before the new framebuffer replaces it.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        // The texture is attached, not copied, so drawing changes the texture itself.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~TemporaryFramebuffer() {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_));
        // Deleting the framebuffer leaves its texture alive, and with it the result.
        glDeleteFramebuffers(1, &framebuffer_);
    }
    TemporaryFramebuffer(const TemporaryFramebuffer&) = delete;
    TemporaryFramebuffer& operator=(const TemporaryFramebuffer&) = delete;

    // Asks about whichever framebuffer is bound, so call it while this object's own still is.
    bool IsComplete(const char* operation) const {
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) return true;
        host::Log("RenderTexture : %s, framebuffer incomplete.(0x%04x)", operation, status);
        return false;
    }

private:
    GLint previous_ = 0;
    GLuint framebuffer_ = 0;
};

void SetEnabled(GLenum capability, GLboolean enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

// No pixel data is passed, so the contents are undefined until something is drawn or cleared.
RenderTexture::RenderTexture(unsigned width, unsigned height) : width_(width), height_(height) {
    host::TextureUpload upload(GL_LINEAR, GL_LINEAR, 4);
    upload.Level(0, TextureFormat::GetGLFormat(), GL_UNSIGNED_BYTE, static_cast<int>(width),
                 static_cast<int>(height), nullptr);
    texture_ = upload.Release();
}

RenderTexture::~RenderTexture() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
}

RenderTexture::RenderTexture(RenderTexture&& other) noexcept
    : width_(other.width_), height_(other.height_), texture_(other.texture_) {
    other.width_ = 0;
    other.height_ = 0;
    other.texture_ = 0;
}

RenderTexture& RenderTexture::operator=(RenderTexture&& other) noexcept {
    // Without this test a self-move would delete the texture and end with name 0.
    if (this != &other) {
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        width_ = other.width_;
        height_ = other.height_;
        texture_ = other.texture_;
        other.width_ = 0;
        other.height_ = 0;
        other.texture_ = 0;
    }
    return *this;
}

// Draws this texture into a new one of the same size; null when the framebuffer is incomplete. The
// shader and its matrix are not put back, so the next draw must select its own.
std::unique_ptr<RenderTexture> RenderTexture::Clone() const {
    GLint activeUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glActiveTexture(GL_TEXTURE0);
    GLint boundTexture = 0;
    // This query answers for the active unit, so it has to follow the switch to unit 0.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLenum kCapabilities[] = {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST};
    GLboolean enabled[4];
    for (int i = 0; i < 4; ++i) enabled[i] = glIsEnabled(kCapabilities[i]);

    auto copy = std::make_unique<RenderTexture>(width_, height_);
    {
        TemporaryFramebuffer target(copy->texture_);
        if (!target.IsComplete("Clone")) {
            copy.reset();
        } else {
            ColorMaskScope colorMask;
            // The caller's viewport may have any size; the copy needs one that matches its own.
            glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
            glBindTexture(GL_TEXTURE_2D, texture_);
            // With blending on, transparent texels would mix with the copy's undefined contents,
            // and culling could drop the quad.
            for (GLenum capability : kCapabilities) glDisable(capability);
            Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1,
                                     Matrix::OrthoOffCenter(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f));
            struct Vertex {
                float x, y, z;
                uint32_t color;
                float u, v;
            };
            const Vertex quad[4] = {{0, 0, 0, 0xFFFFFFFFu, 0, 0},
                                    {1, 0, 0, 0xFFFFFFFFu, 1, 0},
                                    {0, 1, 0, 0xFFFFFFFFu, 0, 1},
                                    {1, 1, 0, 0xFFFFFFFFu, 1, 1}};
            Shaders::SetVertexArray(quad);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            host::FrameStats::AddDraw(1, 4);
        }
    }
    for (int i = 0; i < 4; ++i) SetEnabled(kCapabilities[i], enabled[i]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Unit 0 is still active here, as it was when the binding was read; restoring the unit first
    // would bind the texture to the wrong one.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glActiveTexture(static_cast<GLenum>(activeUnit));
    return copy;
}

// glClear takes its colour from global state, so the old clear colour is read first and put back
// even when the framebuffer is incomplete. The viewport does not limit glClear, so unlike in Clone
// it is left alone.
void RenderTexture::ClearBits(unsigned argb) {
    GLfloat previousClear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousClear);
    {
        TemporaryFramebuffer target(texture_);
        if (target.IsComplete("ClearBits")) {
            ColorMaskScope colorMask;
            const Color c = Color::FromARGB(argb);
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glClearColor(previousClear[0], previousClear[1], previousClear[2], previousClear[3]);
}

}  // namespace rinto
