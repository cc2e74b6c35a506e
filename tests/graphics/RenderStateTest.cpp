/*
 * Checks the helpers that clear buffers, switch off depth and stencil testing, and select face
 * culling. Depth and stencil contents are not read back directly, so the clear test draws probe
 * tiles that pass or fail depending on what the buffers hold. The culling test draws one triangle
 * of each winding and looks at which survives. OpenGL state outlives a single draw, so each test
 * puts back what it switched on.
 */
#include <GLES2/gl2.h>

#include <cstdint>

#include "RenderFixture.h"
#include "base/Matrix.h"
#include "graphics/DepthStencil.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"

namespace rinto::test {
namespace {

using RenderStateTest = RenderFixture;

// After a full clear to black / depth 1 / stencil 0, a second ClearSurface(flags, red, 0.25, 5)
// must touch exactly the buffers its bits name.
TEST_F(RenderStateTest, ClearSurfaceClearsExactlyTheNamedBuffers) {
    struct Case {
        // Bit 1 is colour, 2 is depth and 4 is stencil, so 6 clears the last two. An unknown bit
        // such as 8 clears nothing.
        unsigned flags;
        bool colour;
        bool depth;
        bool stencil;
    };
    const Case cases[] = {
        {0, false, false, false}, {1, true, false, false}, {2, false, true, false},  {4, false, false, true},
        {6, false, true, true},   {7, true, true, true},   {8, false, false, false},
    };
    RenderTexture colour(8, 8);
    // Both attachments have the same size, which OpenGL ES 2 requires for a complete framebuffer.
    DepthStencil buffers(8, 8);
    BindTarget(colour, &buffers);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        ClearSurface(7, 0xFF000000u, 1.0f, 0);
        glClearColor(0, 0, 1, 1);  // a stale clear colour must not be used
        ClearSurface(c.flags, 0xFFFF0000u, 0.25f, 5);
        // Colour has to be read before the probes, which paint over the whole target.
        EXPECT_EQ(Hex(ReadPixel(1, 1)), Hex(c.colour ? 0xFFFF0000u : 0xFF000000u));

        Primitive probe;
        // Green is neither the black nor the red of the clears, so a green pixel can only come
        // from a probe.
        probe.SetColor(0xFF00FF00u);
        // Passes only where the stencil holds 5.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 5, 0xFF);
        // The stencil probe takes the left half and the depth probe the right, so neither affects
        // the other's result.
        probe.SetXYXY(0, 0, 4, 8);
        probe.DrawTile(Shaders::BLEND_OPAQUE);
        glDisable(GL_STENCIL_TEST);
        // Comparing two bools catches both errors: a stencil that was not cleared when named, and
        // one cleared when it was not.
        EXPECT_EQ(ReadPixel(2, 4) == 0xFF00FF00u, c.stencil) << Hex(ReadPixel(2, 4));
        // Depth 0.5 passes against 1.0, not against 0.25.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        probe.SetXYXY(4, 0, 8, 8);
        probe.DrawTile(Shaders::BLEND_OPAQUE);
        glDisable(GL_DEPTH_TEST);
        // A cleared depth of 0.25 hides the probe, so the expectation is inverted here.
        EXPECT_EQ(ReadPixel(6, 4) == 0xFF00FF00u, !c.depth) << Hex(ReadPixel(6, 4));
    }
}

TEST_F(RenderStateTest, DisableDepthStencilTurnsBothTestsOff) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    // Blending is switched on to show that the call leaves unrelated state alone.
    glEnable(GL_BLEND);
    DisableDepthStencil();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glDisable(GL_BLEND);
}

// Two triangles in clip space: clockwise on the left, counter-clockwise on the right, as seen in
// window coordinates.
TEST_F(RenderStateTest, CullingModeRemovesClockwiseOrCounterClockwiseTriangles) {
    struct Case {
        // Mode 0 draws both windings, 1 removes clockwise triangles and 2 removes
        // counter-clockwise ones.
        unsigned mode;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    const Case cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
    struct Vertex {
        float x, y, z;
        uint32_t color;
    };
    const uint32_t white = 0xFFFFFFFFu;
    const Vertex triangles[6] = {
        {-0.9f, -0.9f, 0, white}, {-0.5f, 0.9f, 0, white}, {-0.1f, -0.9f, 0, white},
        {0.1f, -0.9f, 0, white},  {0.9f, -0.9f, 0, white}, {0.5f, 0.9f, 0, white},
    };
    BindScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // Culling is off during the clear so that the previous case's mode has no part in it.
        SetCullingMode(0);
        ClearSurface(1, 0xFF000000u, 1.0f, 0);
        SetCullingMode(c.mode);
        // Replaces the pixel projection set by BindScreen with a plain matrix, so the corners are
        // taken as clip coordinates.
        Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, Matrix());
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        Shaders::SetVertexArray(triangles);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // A quarter of the width and height is (-0.5, -0.5) in clip space, well inside the left
        // triangle. The next check mirrors it on the right.
        EXPECT_EQ(ReadPixel(kWidth / 4, kHeight / 4) == white, c.clockwiseDrawn);
        EXPECT_EQ(ReadPixel(kWidth * 3 / 4, kHeight / 4) == white, c.counterClockwiseDrawn);
    }
    SetCullingMode(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

}  // namespace
}  // namespace rinto::test
