/*
 * Runs shader programs one at a time on constant inputs and compares a single pixel with a value
 * worked out by hand. Each table row names a program, its vertex layout, its textures and its
 * uniforms; the loop uploads the textures to consecutive units, selects the program, sets the
 * uniforms, draws a quad over the whole target and reads one pixel. Since the textures are 1 x 1,
 * the result hardly depends on texture coordinates, and a mismatch points at the colour formula.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "RenderFixture.h"
#include "graphics/RenderState.h"

namespace rinto::test {
namespace {

// What each program computes, on 1 x 1 textures and constant uniforms: a table of programs, inputs
// and the expected 8-bit pixel.
class ProgramOutputTest : public RenderFixture {};

// The layout must agree with the attributes of the row's program, because SetVertexArray gets only
// a pointer and cannot check. A mismatch would make the program read colours as coordinates or
// step over the wrong number of words.
enum Layout { POS3, POS3_COLOR_UV4, POS4_COLOR, POS4, POS4_R, POS2_UV4 };

struct Texture {
    GLenum format;  // GL_RGBA, GL_LUMINANCE (the red byte) or GL_LUMINANCE_ALPHA (red, alpha)
    // The single-channel formats use only part of this word. NV12 packs U and V into one texture
    // this way: 0xC0400000 carries U 0x40 in the red byte and V 0xC0 in alpha.
    uint32_t argb;
};

struct Uniform {
    Shaders::UNIFORM slot;
    // Counts groups of four floats, not floats. The tap effect row sends 2, filling all eight
    // values; the other rows send 1 and leave the rest zero.
    int vectors;
    float values[8];
};

struct Case {
    const char* name;
    Shaders::SHADER shader;
    Layout layout;
    // When true, corners are given in -1 to 1 for programs that do not apply the projection. The
    // loop passes the same pixel projection to every program either way.
    bool clipSpace;
    // Used only by the layouts with a colour. In the second texture row, blue is 0x20 halved by
    // the grey texture and again by the vertex colour's 0x80, giving 0x08.
    uint32_t vertexColor;
    // Used only by POS4_R. In the gradient row 0.25 mixes a quarter of the second colour into the
    // first, giving red 0xBF and blue 0x40, while alpha comes from the texture's red.
    float vertexR;
    // List position is the texture unit, and order matters: the default wiper at 0.25 shows a
    // quarter of the second texture, while the masked one with a mask of 0x40 shows a quarter of
    // the first.
    std::vector<Texture> textures;
    std::vector<Uniform> uniforms;
    uint32_t expected;
};

GLuint MakeTexel(const Texture& t) {
    const uint8_t r = uint8_t(t.argb >> 16), g = uint8_t(t.argb >> 8), b = uint8_t(t.argb),
                  a = uint8_t(t.argb >> 24);
    std::vector<uint8_t> bytes;
    if (t.format == GL_RGBA) bytes = {r, g, b, a};
    if (t.format == GL_LUMINANCE) bytes = {r};
    if (t.format == GL_LUMINANCE_ALPHA) bytes = {r, a};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With one-byte alignment the upload accepts tightly packed bytes in each of the three
    // formats.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, t.format, 1, 1, 0, t.format, GL_UNSIGNED_BYTE, bytes.data());
    // The default minifying filter expects mipmaps; without them the texture would be incomplete
    // and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// A quad over the whole 4 x 4 target in the program's vertex layout, strip order.
std::vector<uint32_t> Quad(const Case& c) {
    std::vector<uint32_t> words;
    // Copies the bits of a float unchanged, so floats and packed colours can share one array of
    // 32-bit words.
    auto put = [&](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
    };
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks left or right and the high bit top or bottom. Corner 2 has u 0
        // and v 1, which is (0, 4) in pixels or (-1, -1) in clip space, so both forms put v 0 at
        // the top.
        const float u = float(i & 1), v = float(i >> 1);
        const float x = c.clipSpace ? u * 2 - 1 : u * 4;
        const float y = c.clipSpace ? 1 - v * 2 : v * 4;
        put(x);
        put(y);
        switch (c.layout) {
            case POS3:
                put(0);
                break;
            case POS3_COLOR_UV4:
                put(0);
                words.push_back(c.vertexColor);
                put(u), put(v), put(u), put(v);
                break;
            case POS4_COLOR:
                put(u), put(v);
                words.push_back(c.vertexColor);
                break;
            case POS4:
                put(u), put(v);
                break;
            case POS4_R:
                put(u), put(v), put(c.vertexR);
                break;
            case POS2_UV4:
                put(u), put(v), put(u), put(v);
                break;
        }
    }
    return words;
}

TEST_F(ProgramOutputTest, EachProgramComputesItsColour) {
    // Texture A: r 0.502, g 0.251, b 0.125, a 1.
    const Texture a = {GL_RGBA, 0xFF804020u};
    // Mono weighs the channels as 0.299, 0.587 and 0.114: 128, 64 and 32 give about 79, or 0x4F,
    // and the sepia row scales that by its tint. The fourth parameter is the strength, so 0
    // returns the texel. Gamma 2 takes the square root, so 0.251 becomes 0.501, or 0x80. The blur
    // weights each count twice: 2 x (0.125 + 0.25) = 0.75, which turns 0x80 into 0x60. YUV fits
    // limited-range BT.709: red is about 130 + 116 = 246, and blue falls below zero and clamps to
    // 0.
    const Case cases[] = {
        {"clear",
         Shaders::SHADER_CLEAR,
         POS3,
         true,
         0,
         0,
         {},
         {{Shaders::UNIFORM_COLOR, 1, {0.2f, 0.4f, 0.6f, 0.8f}}},
         0xCC336699u},
        {"fill solid",
         Shaders::SHADER_FILL_SOLID,
         POS3,
         false,
         0,
         0,
         {},
         {{Shaders::UNIFORM_COLOR, 1, {1, 0.25f, 0, 1}}},
         0xFFFF4000u},
        {"sprite tex2",
         Shaders::SHADER_SPRITE_TEX2,
         POS3_COLOR_UV4,
         false,
         0xFFFFFF80u,
         0,
         {{GL_RGBA, 0xFF808080u}, a},
         {},
         0xFF402008u},
        {"sprite 2d", Shaders::SHADER_SPRITE_2D, POS4_COLOR, false, 0x80FFFFFFu, 0, {a}, {}, 0x80804020u},
        {"sprite nt",
         Shaders::SHADER_SPRITE_NT,
         POS4,
         true,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {0.5f, 1, 1, 1}}},
         0xFF404020u},
        {"layer normal",
         Shaders::SHADER_LAYER_NORMAL,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 0.5f}}},
         0x80804020u},
        {"mono",
         Shaders::SHADER_LAYER_MONO,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 1}}, {Shaders::UNIFORM_PARAM, 1, {1, 1, 1, 1}}},
         0xFF4F4F4Fu},
        {"mono sepia",
         Shaders::SHADER_LAYER_MONO,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 1}}, {Shaders::UNIFORM_PARAM, 1, {1, 0.5f, 0.25f, 1}}},
         0xFF4F2814u},
        {"mono off",
         Shaders::SHADER_LAYER_MONO,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 1}}, {Shaders::UNIFORM_PARAM, 1, {1, 1, 1, 0}}},
         0xFF804020u},
        {"fill half to blue",
         Shaders::SHADER_LAYER_FILL,
         POS4,
         false,
         0,
         0,
         {{GL_RGBA, 0x80804020u}},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 1}}, {Shaders::UNIFORM_PARAM, 1, {0, 0, 1, 0.5f}}},
         0x8040208Fu},
        {"negative",
         Shaders::SHADER_LAYER_NEGATIVE,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 1}}, {Shaders::UNIFORM_PARAM, 1, {1, 1, 1, 1}}},
         0xFF7FBFDFu},
        {"gamma 2",
         Shaders::SHADER_LAYER_GAMMA,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_COLOR, 1, {1, 1, 1, 1}}, {Shaders::UNIFORM_PARAM, 1, {2, 2, 2, 1}}},
         0xFFB4805Au},
        {"dissolve",
         Shaders::SHADER_DISSOLVE,
         POS2_UV4,
         false,
         0,
         0,
         {a, {GL_RGBA, 0xFF800000u}},
         {{Shaders::UNIFORM_MINMAX, 1, {0, 1, 0, 0}}},
         0x80402010u},
        {"dissolve clamped",
         Shaders::SHADER_DISSOLVE,
         POS2_UV4,
         false,
         0,
         0,
         {a, {GL_RGBA, 0xFF800000u}},
         {{Shaders::UNIFORM_MINMAX, 1, {-1, 3, 0, 0}}},
         0xFF804020u},
        {"wiper default",
         Shaders::SHADER_WIPER_DEFAULT,
         POS4,
         false,
         0,
         0,
         {{GL_RGBA, 0xFF000000u}, {GL_RGBA, 0xFFFFFFFFu}},
         {{Shaders::UNIFORM_ALPHA, 1, {0.25f, 0, 0, 0}}},
         0xFF404040u},
        {"wiper mask",
         Shaders::SHADER_WIPER_MASK,
         POS2_UV4,
         false,
         0,
         0,
         {{GL_RGBA, 0xFFFFFFFFu}, {GL_RGBA, 0xFF000000u}, {GL_RGBA, 0xFF400000u}},
         {{Shaders::UNIFORM_MINMAX, 1, {0, 1, 0, 0}}},
         0xFF404040u},
        {"blur",
         Shaders::SHADER_BLUR,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_DIST, 1, {0.1f, 0, 0.2f, 0}},
          {Shaders::UNIFORM_BLUR_COLOR, 1, {1, 1, 1, 1}},
          {Shaders::UNIFORM_WEIGHT, 1, {0.125f, 0.25f, 0, 0}}},
         0xBF603018u},
        {"yuv",
         Shaders::SHADER_YUV,
         POS2_UV4,
         false,
         0,
         0,
         {{GL_LUMINANCE, 0x800000u}, {GL_LUMINANCE, 0x400000u}, {GL_LUMINANCE, 0xC00000u}},
         {},
         0xFFF66E00u},
        {"nv12",
         Shaders::SHADER_NV12,
         POS2_UV4,
         false,
         0,
         0,
         {{GL_LUMINANCE, 0x800000u}, {GL_LUMINANCE_ALPHA, 0xC0400000u}},
         {},
         0xFFF66E00u},
        {"font gradient",
         Shaders::SHADER_FONT,
         POS4_R,
         false,
         0,
         0.25f,
         {{GL_RGBA, 0xFF800000u}},
         {{Shaders::UNIFORM_COLOR1, 1, {1, 0, 0, 1}}, {Shaders::UNIFORM_COLOR2, 1, {0, 0, 1, 1}}},
         0x80BF0040u},
        {"font border",
         Shaders::SHADER_FONT_BORDER,
         POS4_R,
         false,
         0,
         0,
         {{GL_RGBA, 0xFF400000u}},
         {{Shaders::UNIFORM_BORDER_COLOR, 1, {0, 1, 0, 1}}},
         0x6000FF00u},
        {"tap effect half way",
         Shaders::SHADER_TAP_EFFECT,
         POS4,
         false,
         0,
         0,
         {a},
         {{Shaders::UNIFORM_PARAMS, 2, {0.5f, 0.5f, 0, 0, 0.5f, 0, 0, 0}}},
         0xBF603018u},
    };
    RenderTexture target(4, 4);
    BindTarget(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        // Clearing to transparent black for every row means a program that draws nothing cannot
        // pass on the previous row's pixel.
        ClearSurface(1, 0x00000000u, 1.0f, 0);
        std::vector<GLuint> textures;
        for (size_t unit = 0; unit < c.textures.size(); ++unit) {
            // MakeTexel binds to whichever unit is active, so the unit has to be chosen first.
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            textures.push_back(MakeTexel(c.textures[unit]));
        }
        glActiveTexture(GL_TEXTURE0);
        // The program must be current before the uniforms are set, because locations belong to a
        // program and glUniform4fv writes to the one in use.
        Shaders::SetShaderAndWVP(c.shader, PixelProjection(4, 4));
        for (const Uniform& u : c.uniforms) {
            const int location = Shaders::GetUniformLocation(u.slot);
            // OpenGL silently ignores location -1, so without this check a missing uniform would
            // only show up as a wrong colour.
            ASSERT_GE(location, 0) << "slot " << u.slot;
            glUniform4fv(location, u.vectors, u.values);
        }
        const std::vector<uint32_t> quad = Quad(c);
        Shaders::SetVertexArray(quad.data());
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The quad covers the whole target, so this inner pixel stands for all of them.
        const uint32_t actual = ReadPixel(1, 2);
        // Near allows 2 steps per channel, which absorbs rounding differences between drivers.
        EXPECT_TRUE(Near(actual, c.expected)) << "got " << Hex(actual) << ", expected " << Hex(c.expected);
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    }
}

}  // namespace
}  // namespace rinto::test
