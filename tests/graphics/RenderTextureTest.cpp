/*
 * Checks that a RenderTexture stores its picture top row first, can be filled and copied without
 * disturbing the caller's GL state, and owns one GL texture that moves with it. Reading and
 * drawing go through whichever target is bound, so BindTarget or BindScreen has to precede the
 * work meant for it. Pictures are compared as 0xAARRGGBB values, against a formula or an earlier
 * read-back. The state tests first put distinctive values into GL, run one operation and then
 * query the same values.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "RenderFixture.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"

namespace rinto::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class RenderTextureTest : public RenderFixture {
protected:
    // 32 x 32: blue, a red band over the top 8 rows, a green band over the left 8 columns.
    static uint32_t Expected(int x, int y) { return x < 8 ? kGreen : y < 8 ? kRed : kBlue; }

    // The green band is drawn last and without blending, so it wins the 8 x 8 corner where the
    // bands cross. Expected tests x before y to match: (2, 2) is green, (20, 2) is red.
    static void DrawPicture() {
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        ClearSurface(1, kBlue, 1.0f, 0);
        Primitive band;
        band.SetXYXY(0, 0, 32, 8);
        band.SetColor(kRed);
        band.DrawTile(Shaders::BLEND_OPAQUE);
        band.SetXYXY(0, 0, 8, 32);
        band.SetColor(kGreen);
        band.DrawTile(Shaders::BLEND_OPAQUE);
    }

    static void DrawTexture(GLuint texture, float left, float top, float right, float bottom) {
        Shaders::SetTexture2D(0, texture);
        Primitive sprite;
        sprite.SetXYXY(left, top, right, bottom);
        sprite.DrawSprite(Shaders::BLEND_OPAQUE);
    }

    // Every pixel of `texture`, top row first.
    std::vector<uint32_t> Contents(const RenderTexture& texture) {
        BindTarget(texture);
        return ReadPixels(0, 0, int(texture.GetWidth()), int(texture.GetHeight()));
    }
};

TEST_F(RenderTextureTest, APictureRenderedIntoATextureIsSampledUpright) {
    RenderTexture rendered(32, 32);
    BindTarget(rendered);
    DrawPicture();
    // Stored top row first.
    for (auto [x, y] : {std::pair{20, 2}, {2, 20}, {20, 20}, {2, 2}}) {
        EXPECT_EQ(Hex(ReadPixel(x, y)), Hex(Expected(x, y))) << x << ", " << y;
    }

    std::vector<uint32_t> picture;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) picture.push_back(Expected(x, y));
    }
    const GLuint loaded = MakeTexture(32, 32, picture);

    // The rendered texture draws exactly like one loaded from a file, with v = 0 at the top.
    BindScreen();
    ClearSurface(1, 0xFF000000u, 1.0f, 0);
    DrawTexture(loaded, 0, 0, 32, 32);
    // Drawn at the same 1:1 size but 64 pixels to the right, so the loop below can check both
    // copies with one formula: screen x 69 is picture x 5.
    DrawTexture(rendered.GetTexture(), 64, 0, 96, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(Hex(ScreenPixel(x, y)), Hex(Expected(x, y))) << x << ", " << y;
            ASSERT_EQ(Hex(ScreenPixel(64 + x, y)), Hex(Expected(x, y))) << x << ", " << y;
        }
    }

    // The frame is put on the window by one oversized clip-space triangle.
    Shaders::SetShader(Shaders::SHADER_SPRITE_NT, false);
    const GLint color = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    ASSERT_GE(color, 0);
    glUniform4f(color, 1, 1, 1, 1);
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    Shaders::SetTexture2D(0, rendered.GetTexture());
    // Each vertex is x, y, u, v. The corners reach past clip space, and within it u = (x + 1) / 2
    // and v = (1 - y) / 2. The right edge x = 1 gets u = 1 and the bottom edge y = -1 gets v = 1,
    // so the picture fills the viewport exactly once.
    const float triangle[] = {-1, 1, 0, 0, 3, 1, 2, 0, -1, -3, 0, 2};
    Shaders::SetVertexArray(triangle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    EXPECT_EQ(Hex(ScreenPixel(200, 10)), Hex(kRed));
    EXPECT_EQ(Hex(ScreenPixel(10, 200)), Hex(kGreen));
    EXPECT_EQ(Hex(ScreenPixel(200, 200)), Hex(kBlue));
    glDeleteTextures(1, &loaded);
}

TEST_F(RenderTextureTest, ClearBitsFillsTheTextureAndKeepsTheCallersState) {
    RenderTexture texture(16, 8);
    RenderTexture other(4, 4);
    // Another texture is the current target, so a clear that left its own framebuffer bound would
    // show up in boundAfter.
    BindTarget(other);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    GLint boundBefore = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundBefore);

    // Colour writes switched off by a mask pass must not swallow the clear.
    Shaders::SetBlend(Shaders::BLEND_NO_COLOR);
    texture.ClearBits(0x80336699u);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);

    GLint boundAfter = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &boundAfter);
    EXPECT_EQ(boundAfter, boundBefore);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.25f);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);

    for (uint32_t pixel : Contents(texture)) ASSERT_EQ(Hex(pixel), Hex(0x80336699u));
}

TEST_F(RenderTextureTest, CloneCopiesTheContentsAndRestoresTheState) {
    RenderTexture source(24, 16);
    BindTarget(source);
    source.ClearBits(0x40102030u);
    Primitive gradient;
    // The quad leaves the cleared colour visible around it, 2 rows at the top but 1 at the bottom,
    // so a copy turned upside down cannot match.
    gradient.SetXYXY(3, 2, 21, 15);
    gradient.vertices[0].color = 0x80FF0000u;
    gradient.vertices[1].color = 0xFF00FF00u;
    gradient.vertices[2].color = 0x200000FFu;
    gradient.vertices[3].color = 0xC0808080u;
    gradient.DrawTile(Shaders::BLEND_OPAQUE);
    // Read back before cloning rather than computed, because the interpolated colours depend on
    // the rasteriser. The copy has to match these values exactly.
    const std::vector<uint32_t> original = Contents(source);

    // The caller's state, all of which Clone has to change and put back.
    RenderTexture elsewhere(8, 8);
    BindTarget(elsewhere);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glViewport(1, 2, 3, 4);
    const GLuint bound = MakeTexture(1, 1, {0xFFFFFFFFu});
    Shaders::SetTexture2D(0, bound);
    // Unit 1 becomes active only after the texture went to unit 0, so both the active unit and the
    // binding on an inactive unit have to survive Clone.
    glActiveTexture(GL_TEXTURE1);
    // Blending, a depth test or masked colour writes could each alter a copy made by drawing, so a
    // Clone that left them in place would produce wrong pixels below.
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    std::unique_ptr<RenderTexture> copy = source.Clone();
    ASSERT_NE(copy, nullptr);

    GLint value = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
    EXPECT_EQ(value, framebuffer);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 4);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE1);
    // GL_TEXTURE_BINDING_2D is read for the active unit, so unit 0 is selected here, once the
    // active unit itself has been checked.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, static_cast<GLint>(bound));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0]);

    ResetState();
    EXPECT_NE(copy->GetTexture(), source.GetTexture());
    EXPECT_EQ(copy->GetWidth(), 24u);
    EXPECT_EQ(copy->GetHeight(), 16u);
    const std::vector<uint32_t> copied = Contents(*copy);
    ASSERT_EQ(copied.size(), original.size());
    for (size_t i = 0; i < copied.size(); ++i) {
        ASSERT_EQ(Hex(copied[i]), Hex(original[i])) << "x " << i % 24 << " y " << i / 24;
    }
    glDeleteTextures(1, &bound);
}

TEST_F(RenderTextureTest, OwnsOneLinearClampedTexture) {
    const GLuint bound = MakeTexture(1, 1, {0xFFFFFFFFu});
    RenderTexture a(4, 2);
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    // Holds only if the constructor rebinds what was bound before it, here the texture MakeTexture
    // left on the unit.
    EXPECT_EQ(value, static_cast<GLint>(bound));
    const GLuint name = a.GetTexture();
    ASSERT_TRUE(glIsTexture(name));
    glBindTexture(GL_TEXTURE_2D, name);
    for (GLenum parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        EXPECT_EQ(value, GL_LINEAR);
    }
    for (GLenum parameter : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    RenderTexture b(std::move(a));
    // A moved-from object holds name 0, so its destructor leaves the texture to the new owner.
    EXPECT_EQ(a.GetTexture(), 0u);
    EXPECT_EQ(b.GetTexture(), name);
    EXPECT_EQ(b.GetWidth(), 4u);
    RenderTexture c(1, 1);
    const GLuint replaced = c.GetTexture();
    c = std::move(b);
    EXPECT_EQ(c.GetTexture(), name);
    EXPECT_FALSE(glIsTexture(replaced));
    { RenderTexture gone(std::move(c)); }
    // The name went from a to b to c to gone, and the end of gone's scope is the one place that
    // deletes it.
    EXPECT_FALSE(glIsTexture(name));
    glDeleteTextures(1, &bound);
}

}  // namespace
}  // namespace rinto::test
