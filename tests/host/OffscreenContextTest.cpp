/*
 * Checks that the tests' GL context has the extensions and buffer sizes the renderer relies on,
 * and that a cleared colour can be read back.
 */
#include <GLES2/gl2.h>

#include <cstring>

#include "support/GLTest.h"

namespace rinto::test {
namespace {

using OffscreenContextTest = GLTest;

// The render core depends on these; a machine without them cannot run the game.
TEST_F(OffscreenContextTest, OffersTheExtensionsTheRuntimeNeeds) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null without a current context, and strstr must not receive that.
    ASSERT_NE(extensions, nullptr);
    for (const char* name :
         {"GL_EXT_texture_format_BGRA8888", "GL_OES_packed_depth_stencil", "GL_OES_EGL_image_external"}) {
        EXPECT_NE(std::strstr(extensions, name), nullptr) << name;
    }
    GLint depthBits = 0, stencilBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_GE(stencilBits, 8);
}

TEST_F(OffscreenContextTest, ClearsAndReadsBack) {
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The value has alpha in the top byte, then red, green and blue.
    EXPECT_EQ(ReadPixel(10, 10), 0xFFFF0000u);
}

}  // namespace
}  // namespace rinto::test
