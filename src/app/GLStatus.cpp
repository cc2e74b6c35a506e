/*
 * Takes a snapshot of GL state when constructed and writes it back in restore, so that drawing
 * done in between can change that state. Values are read with GL queries into members, and restore
 * passes the same members to the matching setters. Both ends need the same context current, and
 * the recorded objects must still exist at restore: binding a deleted texture or buffer name would
 * create a new, empty object under it.
 */
#include <GLES2/gl2.h>

#include "app/HostScene.h"

namespace rinto {
namespace {

// A query that GL rejects leaves value untouched, so the result is then 0.
int GetInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void SetEnabled(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

HostScene::GLStatus::GLStatus() {
    program_ = GetInt(GL_CURRENT_PROGRAM);
    framebuffer_ = GetInt(GL_FRAMEBUFFER_BINDING);
    renderbuffer_ = GetInt(GL_RENDERBUFFER_BINDING);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    // Colour and depth are read as floats because an integer query would scale them, 1.0 becoming
    // the largest integer.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor_);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth_);
    clearStencil_ = GetInt(GL_STENCIL_CLEAR_VALUE);
    arrayBuffer_ = GetInt(GL_ARRAY_BUFFER_BINDING);
    elementArrayBuffer_ = GetInt(GL_ELEMENT_ARRAY_BUFFER_BINDING);

    // The number of attributes depends on the device. A count of 0 or less gives an empty list;
    // cast straight to size_t, a negative one would become huge.
    const int attributeCount = GetInt(GL_MAX_VERTEX_ATTRIBS);
    attributeEnabled_.resize(static_cast<size_t>(attributeCount > 0 ? attributeCount : 0));
    for (size_t i = 0; i < attributeEnabled_.size(); ++i) {
        GLint enabled = 0;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        attributeEnabled_[i] = enabled ? 1 : 0;
    }

    // The binding query answers for the active unit only, so the loop has to switch units. The
    // active one is therefore saved first and set again afterwards; GL returns it as GL_TEXTURE0 +
    // n, ready for glActiveTexture.
    activeTexture_ = GetInt(GL_ACTIVE_TEXTURE);
    const int unitCount = GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    textures_.resize(static_cast<size_t>(unitCount > 0 ? unitCount : 0));
    for (size_t i = 0; i < textures_.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        textures_[i] = GetInt(GL_TEXTURE_BINDING_2D);
    }
    glActiveTexture(static_cast<GLenum>(activeTexture_));

    blend_ = glIsEnabled(GL_BLEND);
    blendSrcRGB_ = GetInt(GL_BLEND_SRC_RGB);
    blendDstRGB_ = GetInt(GL_BLEND_DST_RGB);
    blendSrcAlpha_ = GetInt(GL_BLEND_SRC_ALPHA);
    blendDstAlpha_ = GetInt(GL_BLEND_DST_ALPHA);
    blendEquationRGB_ = GetInt(GL_BLEND_EQUATION_RGB);
    blendEquationAlpha_ = GetInt(GL_BLEND_EQUATION_ALPHA);

    cullFace_ = glIsEnabled(GL_CULL_FACE);
    cullFaceMode_ = GetInt(GL_CULL_FACE_MODE);
    frontFace_ = GetInt(GL_FRONT_FACE);

    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    depthWriteMask_ = depthMask;
    depthFunc_ = GetInt(GL_DEPTH_FUNC);

    stencilTest_ = glIsEnabled(GL_STENCIL_TEST);
    stencilWriteMask_ = GetInt(GL_STENCIL_WRITEMASK);
    stencilFunc_ = GetInt(GL_STENCIL_FUNC);
    stencilRef_ = GetInt(GL_STENCIL_REF);
    stencilValueMask_ = GetInt(GL_STENCIL_VALUE_MASK);
    stencilFail_ = GetInt(GL_STENCIL_FAIL);
    stencilPassDepthFail_ = GetInt(GL_STENCIL_PASS_DEPTH_FAIL);
    stencilPassDepthPass_ = GetInt(GL_STENCIL_PASS_DEPTH_PASS);
}

// Changes no member, so one snapshot can be restored more than once.
void HostScene::GLStatus::restore() const {
    // The masks, functions and operations are set even when the test is off, so that a later
    // glEnable finds the earlier ones.
    SetEnabled(GL_STENCIL_TEST, stencilTest_);
    glStencilMask(static_cast<GLuint>(stencilWriteMask_));
    glStencilFunc(static_cast<GLenum>(stencilFunc_), stencilRef_, static_cast<GLuint>(stencilValueMask_));
    glStencilOp(static_cast<GLenum>(stencilFail_), static_cast<GLenum>(stencilPassDepthFail_),
                static_cast<GLenum>(stencilPassDepthPass_));

    SetEnabled(GL_DEPTH_TEST, depthTest_);
    glDepthMask(depthWriteMask_ ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(depthFunc_));

    for (size_t i = 0; i < textures_.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(textures_[i]));
    }
    glActiveTexture(static_cast<GLenum>(activeTexture_));

    SetEnabled(GL_CULL_FACE, cullFace_);
    glCullFace(static_cast<GLenum>(cullFaceMode_));
    glFrontFace(static_cast<GLenum>(frontFace_));

    for (size_t i = 0; i < attributeEnabled_.size(); ++i) {
        // Both branches are needed: an array enabled since the snapshot would otherwise stay on
        // for the next draw call.
        if (attributeEnabled_[i]) {
            glEnableVertexAttribArray(static_cast<GLuint>(i));
        } else {
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
    }

    SetEnabled(GL_BLEND, blend_);
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRGB_), static_cast<GLenum>(blendDstRGB_),
                        static_cast<GLenum>(blendSrcAlpha_), static_cast<GLenum>(blendDstAlpha_));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRGB_), static_cast<GLenum>(blendEquationAlpha_));

    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementArrayBuffer_));

    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    glClearDepthf(clearDepth_);
    glClearStencil(clearStencil_);

    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
    // Goes back to the recorded name rather than to 0, since the caller may have been drawing into
    // a framebuffer object.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glUseProgram(static_cast<GLuint>(program_));
}

}  // namespace rinto
