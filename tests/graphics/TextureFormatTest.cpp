// The formats the render core picks from what a context offers.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "graphics/DepthStencil.h"
#include "graphics/TextureFormat.h"

namespace rinto {
namespace {

constexpr const char* kMesa =
    "GL_EXT_blend_minmax GL_EXT_texture_format_BGRA8888 GL_OES_packed_depth_stencil";
// What the player's WebGL 1 context reports: the extensions as WebGL names them, no BGRA.
constexpr const char* kWebGLVersion = "OpenGL ES 2.0 (WebGL 1.0 (OpenGL ES 2.0 Chromium))";
constexpr const char* kWebGL =
    "GL_ANGLE_instanced_arrays GL_EXT_blend_minmax GL_OES_element_index_uint "
    "GL_WEBGL_depth_texture GL_OES_standard_derivatives";

TEST(TextureFormatTest, ColourOrderFollowsTheBgraExtension) {
    struct Case {
        const char* extensions;
        PIXELORDER expected;
    } cases[] = {
        {kMesa, PIXELORDER_BGRA},
        {kWebGL, PIXELORDER_RGBA},
        {"GL_EXT_texture_format_BGRA8888", PIXELORDER_BGRA},
        // A longer name that starts the same is another extension.
        {"GL_EXT_texture_format_BGRA8888x GL_OES_packed_depth_stencil", PIXELORDER_RGBA},
        {"GL_APPLE_texture_format_BGRA8888", PIXELORDER_RGBA},
        {"", PIXELORDER_RGBA},
        {nullptr, PIXELORDER_RGBA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions ? c.extensions : "(null)");
        EXPECT_EQ(TextureFormat::OrderFor(c.extensions), c.expected);
    }
}

TEST(TextureFormatTest, GlFormatFollowsTheChosenOrder) {
    TextureFormat::Set(PIXELORDER_RGBA);
    EXPECT_EQ(TextureFormat::GetGLFormat(), unsigned(GL_RGBA));
    TextureFormat::Set(PIXELORDER_BGRA);
    EXPECT_EQ(TextureFormat::GetGLFormat(), unsigned(GL_BGRA_EXT));
}

TEST(TextureFormatTest, PackedDepthStencilIsWhatTheContextOffers) {
    struct Case {
        const char* version;
        const char* extensions;
        unsigned expected;
    } cases[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", kMesa, GL_DEPTH24_STENCIL8_OES},
        // WebGL 1 refuses the GLES format and has DEPTH_STENCIL in its core.
        {kWebGLVersion, kWebGL, 0x84F9},
        {kWebGLVersion, "GL_OES_packed_depth_stencil", 0x84F9},
        {"OpenGL ES 2.0", "GL_EXT_texture_format_BGRA8888", 0},
        {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(null)");
        EXPECT_EQ(DepthStencil::PackedFormatFor(c.version, c.extensions), c.expected);
    }
}

}  // namespace
}  // namespace rinto
