/*
 * Redirects drawing into an effect's own texture and back again. BeginTarget saves the
 * framebuffer, the viewport and the shared target size, and EndTarget restores them, so the two
 * must be paired, and nested pairs closed in reverse order. ClearTarget acts on whatever is bound
 * and so belongs between them.
 */
#include "layers/EffectLayer.h"

#include <GLES2/gl2.h>

#include "app/Application.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"

namespace rinto {

void EffectLayer::GetFrameSize(unsigned& width, unsigned& height) {
    width = g_frameTex ? g_frameTex->GetWidth() : 960;
    height = g_frameTex ? g_frameTex->GetHeight() : 540;
}

EffectLayer::BoundTarget EffectLayer::BeginTarget(unsigned framebuffer, const RenderTexture& texture,
                                                  const DepthStencil& depthStencil) {
    BoundTarget bound;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound.framebuffer);
    glGetIntegerv(GL_VIEWPORT, bound.viewport);
    bound.targetWidth = _targetWidth;
    bound.targetHeight = _targetHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GetTexture(), 0);
    depthStencil.Attach();
    glViewport(0, 0, GLsizei(texture.GetWidth()), GLsizei(texture.GetHeight()));
    glUseProgram(0);
    // Layer::PostProcess sizes its temporary texture from these statics, so they must follow the
    // bound texture.
    _targetWidth = texture.GetWidth();
    _targetHeight = texture.GetHeight();
    return bound;
}

void EffectLayer::EndTarget(const BoundTarget& bound) {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound.framebuffer));
    glViewport(bound.viewport[0], bound.viewport[1], bound.viewport[2], bound.viewport[3]);
    _targetWidth = bound.targetWidth;
    _targetHeight = bound.targetHeight;
}

void EffectLayer::ClearTarget(bool withColor) {
    // glClear obeys the write masks, so both are opened before the clear.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    ClearSurface(withColor ? 7 : 6, 0xFF000000, 1.0f, 0);
}

}  // namespace rinto
