/*
 * Sets clear values, depth, stencil and culling state directly in GL. Nothing is saved or put
 * back, so a setting holds until another call changes it.
 */
#include "graphics/RenderState.h"

#include <GLES2/gl2.h>

#include "base/Color.h"
#include "host/Log.h"

namespace rinto {

void ClearSurface(unsigned flags, unsigned argb, float depth, unsigned char stencil) {
    GLbitfield mask = 0;
    if (flags & 1u) {
        const Color c = Color::FromARGB(argb);
        glClearColor(c.r, c.g, c.b, c.a);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & 2u) {
        glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & 4u) {
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // glClear obeys the write masks in force, so a buffer whose writes are off keeps its contents.
    if (mask != 0) glClear(mask);
}

void DisableDepthStencil() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
}

void SetCullingMode(unsigned mode) {
    switch (mode) {
        case 0:
            glDisable(GL_CULL_FACE);
            return;
        case 1:
        case 2:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            // Modes 1 and 2 both cull front faces; the mode picks which winding counts as front.
            glFrontFace(mode == 1 ? GL_CW : GL_CCW);
            return;
        default:
            host::Log("SetCullingMode : unknown mode %u", mode);
            return;
    }
}

}  // namespace rinto
