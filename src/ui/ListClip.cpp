/*
 * Marks the window's pixels in the stencil buffer, then lets later drawing through only where
 * marked, until the destructor ends the test.
 */
#include "ui/ListClip.h"

#include <GLES2/gl2.h>

#include "base/Rect.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"

namespace rinto {

ListClip::ListClip(const Rect& window) {
    // Clearing obeys the stencil mask, so all eight bits are opened first.
    glStencilMask(0xFF);
    ClearSurface(4, 0, 1, 0);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    Primitive quad;
    quad.SetXYXY(window.origin.x, window.origin.y, window.origin.x + window.size.width,
                 window.origin.y + window.size.height);
    quad.DrawTile(Shaders::BLEND_NO_COLOR);
    // Passes where 1 <= the stored value: inside the window.
    glStencilFunc(GL_LEQUAL, 1, 0xFF);
    // Drawing the list must not alter the marks.
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

ListClip::~ListClip() {
    glDisable(GL_STENCIL_TEST);
}

}  // namespace rinto
