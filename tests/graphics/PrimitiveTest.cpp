/*
 * Draws Primitive quads into a small offscreen target and compares the pixels read back. The
 * fixture puts a different picture on each of two texture units; Render then binds the target,
 * clears it and runs one draw call, so results don't build on each other. The tests go from the
 * default vertex data through plain and textured drawing to the per-channel mix of both units,
 * ending with its fallback to the plain sprite path.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "RenderFixture.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "host/FrameStats.h"

namespace rinto::test {
namespace {

class PrimitiveTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // Unit 0 and unit 1 hold different 2 x 2 pictures.
        first_ = MakeTexture(2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u});
        second_ = MakeTexture(2, 2, {0xFFF0E0D0u, 0xFFC0B0A0u, 0xFF908070u, 0xFF605040u});
        // MakeTexture binds to the active unit, so unit 0 holds the second picture at this point.
        // These two calls give each unit its own.
        Shaders::SetTexture2D(1, second_);
        Shaders::SetTexture2D(0, first_);
    }
    void TearDown() override {
        // Deleting before the base TearDown lets its glGetError check cover these calls too.
        glDeleteTextures(1, &first_);
        glDeleteTextures(1, &second_);
        RenderFixture::TearDown();
    }

    // The 16 x 16 target after clearing it and running `draw`, top row first.
    std::vector<uint32_t> Render(RenderTexture& target, void (*draw)(const Primitive&),
                                 const Primitive& quad) {
        // BindTarget also sets the viewport and pixel projection that the draw relies on, so quad
        // coordinates are target pixels.
        BindTarget(target);
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        ClearSurface(1, 0xFF000000u, 1.0f, 0);
        draw(quad);
        return ReadPixels(0, 0, 16, 16);
    }

    GLuint first_ = 0;
    GLuint second_ = 0;
};

TEST_F(PrimitiveTest, StartsAsAWhiteUnitMappedSquare) {
    const Primitive quad;
    // Corners come in strip order: top left, top right, bottom left, bottom right.
    const float xs[] = {0, 100, 0, 100};
    const float ys[] = {0, 0, 100, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.vertices[i].x, xs[i]);
        EXPECT_EQ(quad.vertices[i].y, ys[i]);
        EXPECT_EQ(quad.vertices[i].u, xs[i] / 100);
        EXPECT_EQ(quad.vertices[i].v, ys[i] / 100);
        EXPECT_EQ(quad.vertices[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(quad.vertices[i].blend, 0xFFFFFFFFu);
    }
    EXPECT_TRUE(quad.IsBlended());

    Primitive edited;
    // The arguments are left, top, right, bottom, so corner 1 becomes (3, 2). The texture
    // coordinates follow the same order.
    edited.SetXYXY(1, 2, 3, 4);
    edited.SetUVUV(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(edited.vertices[1].x, 3);
    EXPECT_EQ(edited.vertices[1].y, 2);
    EXPECT_EQ(edited.vertices[2].u, 0.1f);
    EXPECT_EQ(edited.vertices[2].v, 0.4f);
    edited.SetBlend(0);
    EXPECT_FALSE(edited.IsBlended());
    // One non-zero weight word on a single corner is enough to make the whole quad count as
    // blended.
    edited.vertices[3].blend = 1;
    EXPECT_TRUE(edited.IsBlended());
}

TEST_F(PrimitiveTest, DrawsTheVertexColourAndTheTexture) {
    RenderTexture target(16, 16);
    Primitive quad;
    quad.SetXYXY(0, 0, 16, 16);
    quad.SetColor(0xFF336699u);
    std::vector<uint32_t> tile = Render(
        target, [](const Primitive& q) { q.DrawTile(Shaders::BLEND_OPAQUE); }, quad);
    EXPECT_EQ(Hex(tile[5 * 16 + 5]), Hex(0xFF336699u));

    // Vertex colour modulates the texture: half-intensity white halves every channel.
    quad.SetColor(0x80808080u);
    std::vector<uint32_t> sprite = Render(
        target, [](const Primitive& q) { q.DrawSprite(Shaders::BLEND_OPAQUE); }, quad);
    // Each texel covers 8 x 8 pixels, so (2, 2) shows the first texel and (13, 13) the last.
    // Halving 0xFF102030 in every channel, alpha included, gives 0x80081018.
    EXPECT_TRUE(Near(sprite[2 * 16 + 2], 0x80081018u)) << Hex(sprite[2 * 16 + 2]);
    EXPECT_TRUE(Near(sprite[13 * 16 + 13], 0x80505860u)) << Hex(sprite[13 * 16 + 13]);
}

TEST_F(PrimitiveTest, BlendWeightsMixTheTwoUnitsPerChannel) {
    struct Case {
        // A weight of 0 keeps unit 0 and 0xFF takes unit 1. The word is laid out unlike the ARGB
        // colours: 0x000000FF replaces only red, turning 0x10 into 0xF0. With 0x80 each channel
        // lands midway, such as (0x20 + 0xE0) / 2 = 0x80 for green.
        uint32_t weights;  // lowest byte weighs red
        uint32_t expectedTopLeft;
    };
    // Top-left texels: first 0xFF102030, second 0xFFF0E0D0.
    const Case cases[] = {
        {0xFFFFFFFFu, 0xFFF0E0D0u},
        {0x000000FFu, 0xFFF02030u},
        {0x00FF0000u, 0xFF1020D0u},
        {0x00808080u, 0xFF808080u},
    };
    RenderTexture target(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.weights));
        Primitive quad;
        quad.SetXYXY(0, 0, 16, 16);
        quad.SetBlend(c.weights);
        std::vector<uint32_t> pixels = Render(
            target, [](const Primitive& q) { q.DrawBlendedSprite(Shaders::BLEND_OPAQUE); }, quad);
        EXPECT_TRUE(Near(pixels[2 * 16 + 2], c.expectedTopLeft)) << Hex(pixels[2 * 16 + 2]);
    }
}

TEST_F(PrimitiveTest, ZeroBlendWordsDrawExactlyLikeDrawSprite) {
    RenderTexture target(16, 16);
    Primitive quad;
    quad.SetXYXY(2, 1, 15, 14);
    quad.SetUVUV(0.1f, 0.2f, 0.9f, 0.7f);
    // Uneven edges, cropped coordinates and differing corner colours make almost any difference
    // between the two paths visible.
    quad.vertices[0].color = 0xFFFF8040u;
    quad.vertices[3].color = 0x80406080u;
    quad.SetBlend(0);

    const host::FrameCounts before = host::FrameStats::Current();
    const std::vector<uint32_t> sprite = Render(
        target, [](const Primitive& q) { q.DrawSprite(Shaders::BLEND_ALPHA); }, quad);
    const std::vector<uint32_t> blended = Render(
        target, [](const Primitive& q) { q.DrawBlendedSprite(Shaders::BLEND_ALPHA); }, quad);
    // Exact equality is possible because both calls end up in the same program, as the next check
    // confirms. That check has to run before DrawTile, which draws without the texture.
    EXPECT_EQ(sprite, blended);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, static_cast<GLint>(Shaders::GetProgram(Shaders::SHADER_SPRITE_TEX1)));

    quad.DrawTile(Shaders::BLEND_OPAQUE);
    const host::FrameCounts after = host::FrameStats::Current();
    // Two sprites and one tile make three draws of four vertices. The clears inside Render do not
    // count as draws.
    EXPECT_EQ(after.drawCalls - before.drawCalls, 3u);
    EXPECT_EQ(after.vertices - before.vertices, 12u);
}

}  // namespace
}  // namespace rinto::test
