/*
 * Draws into a small off-screen texture with a DepthStencil attached and reads pixels back to
 * prove that both buffers work. That test runs once per layout, packed and separate. A second one
 * checks ownership: which GL bindings survive construction, what a move leaves behind, and that
 * the renderbuffers are gone once their owner is.
 */
#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <utility>

#include "RenderFixture.h"
#include "graphics/DepthStencil.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"

namespace rinto::test {
namespace {

class DepthStencilTest : public RenderFixture, public testing::WithParamInterface<DepthStencil::LAYOUT> {};

// A clip mask as layers draw it: stencil written with colour off, then a fill that passes only
// inside the mask, and a depth-tested fill.
TEST_P(DepthStencilTest, MasksByStencilAndTestsDepth) {
    RenderTexture colour(16, 16);
    std::string log;
    // Held by pointer so that it can be built while the log is captured and still live on after
    // that block.
    std::unique_ptr<DepthStencil> made;
    {
        LogCapture capture;
        made = std::make_unique<DepthStencil>(16, 16, GetParam());
        log = capture.Text();
    }
    const DepthStencil& buffers = *made;
    EXPECT_EQ(buffers.GetWidth(), 16u);
    // The automatic layout must be packed without a word in the log. The separate one may end up
    // packed too, but then the log has to say so.
    if (GetParam() == DepthStencil::LAYOUT_AUTO) {
        EXPECT_TRUE(buffers.IsPacked());
        EXPECT_EQ(log, "");
    } else if (buffers.IsPacked()) {
        // This driver cannot combine the two buffers; the packed one stands in.
        EXPECT_NE(log.find("DepthStencil : separate depth and stencil unsupported"), std::string::npos);
    }
    BindTarget(colour, &buffers);
    // The sizes are read from the bound framebuffer, so they describe what is really attached.
    // Depth is a lower bound because the driver may give more than 16 bits.
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_EQ(bits, 8);
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    EXPECT_GE(bits, 16);

    ClearSurface(7, 0xFF000000u, 1.0f, 0);
    // Writes 1 into the stencil wherever the quad lands, here the columns 0 to 7 over the full
    // height.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    Primitive quad;
    quad.SetXYXY(0, 0, 8, 16);
    quad.DrawTile(Shaders::BLEND_NO_COLOR);

    // Passes only where the stencil is 1 and leaves it unchanged. The fill covers rows 0 to 7, so
    // colour lands only where both column and row are below 8.
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    quad.SetXYXY(0, 0, 16, 8);
    quad.SetColor(0xFFFF0000u);
    quad.DrawTile(Shaders::BLEND_OPAQUE);
    glDisable(GL_STENCIL_TEST);

    EXPECT_EQ(Hex(ReadPixel(2, 2)), Hex(0xFFFF0000u));   // inside the mask
    EXPECT_EQ(Hex(ReadPixel(12, 2)), Hex(0xFF000000u));  // outside it
    EXPECT_EQ(Hex(ReadPixel(2, 12)), Hex(0xFF000000u));  // masked but not drawn

    // Depth: a quad at z = 0 (depth 0.5) passes against 1.0 and fails against 0.25.
    glEnable(GL_DEPTH_TEST);
    // The earlier quads left the depth at 1.0, because GL writes no depth while the depth test is
    // off. This quad passes and stores 0.5.
    glDepthFunc(GL_LESS);
    quad.SetXYXY(0, 8, 16, 16);
    quad.SetColor(0xFF00FF00u);
    quad.DrawTile(Shaders::BLEND_OPAQUE);
    // Only the depth is reset. The colour has to stay, as the last check looks for the earlier
    // quad's colour under the rejected one.
    ClearSurface(2, 0, 0.25f, 0);
    quad.SetColor(0xFF0000FFu);
    quad.DrawTile(Shaders::BLEND_OPAQUE);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(Hex(ReadPixel(4, 12)), Hex(0xFF00FF00u));
}

INSTANTIATE_TEST_SUITE_P(Layouts, DepthStencilTest,
                         testing::Values(DepthStencil::LAYOUT_AUTO, DepthStencil::LAYOUT_SEPARATE),
                         [](const testing::TestParamInfo<DepthStencil::LAYOUT>& info) {
                             return info.param == DepthStencil::LAYOUT_AUTO ? "Packed" : "Separate";
                         });

using DepthStencilLifetimeTest = RenderFixture;

TEST_F(DepthStencilLifetimeTest, KeepsTheBoundRenderbufferAndDeletesWhatItMade) {
    GLuint mine = 0;
    glGenRenderbuffers(1, &mine);
    // A binding other than 0 is needed: with 0 bound, a constructor that merely unbinds would go
    // unnoticed.
    glBindRenderbuffer(GL_RENDERBUFFER, mine);
    GLuint depth = 0, stencil = 0;
    {
        DepthStencil separate(4, 4, DepthStencil::LAYOUT_SEPARATE);
        depth = separate.GetDepthBuffer();
        stencil = separate.GetStencilBuffer();
        GLint bound = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(mine));
        // Both objects end with this block. The moved-from one must hold 0, which GL ignores on
        // deletion, or the buffers would be deleted twice.
        DepthStencil moved(std::move(separate));
        EXPECT_EQ(separate.GetDepthBuffer(), 0u);
        EXPECT_EQ(moved.GetStencilBuffer(), stencil);
        GLint framebuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        EXPECT_EQ(framebuffer, 0);
    }
    // The names are plain numbers copied out earlier, so they can still be asked about after their
    // owner is gone.
    EXPECT_FALSE(glIsRenderbuffer(depth));
    EXPECT_FALSE(glIsRenderbuffer(stencil));
    {
        DepthStencil packed(4, 4);
        depth = packed.GetDepthBuffer();
        // In the packed layout one renderbuffer serves both purposes, so both getters return the
        // same name.
        EXPECT_EQ(packed.GetStencilBuffer(), depth);
        GLint format = 0;
        // The size query works on the bound renderbuffer. Deleting a bound one sets the binding
        // back to 0.
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &format);
        EXPECT_EQ(format, 8);
    }
    EXPECT_FALSE(glIsRenderbuffer(depth));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &mine);
}

}  // namespace
}  // namespace rinto::test
