/*
 * Checks the table of shader programs by the GL state it leaves behind: attribute slots, uniform
 * locations, matrix uploads, blend modes, texture units and failed builds. Shaders works with a
 * current program and a stored matrix; the tests change these through calls such as SetShader and
 * SetWVP, then ask GL itself what arrived. Expected matrices are transposed, since the transpose
 * of the C++ matrix is what gets uploaded. Tests that rebuild the table call Finalize before
 * Initialize and finish with a working table.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "base/Matrix.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/ShaderSources.h"
#include "graphics/Shaders.h"

namespace rinto::test {
namespace {

using ShadersTest = RenderFixture;

// Reads the uniform from the program object, so it works whether or not that program is current.
// The -99 fill makes a failed query differ from the expected matrices.
std::vector<float> UniformMatrix(Shaders::SHADER shader) {
    const GLuint program = Shaders::GetProgram(shader);
    const GLint location = glGetUniformLocation(program, "u_wvp");
    std::vector<float> values(16, -99.0f);
    glGetUniformfv(program, location, values.data());
    return values;
}

std::vector<float> Elements(const Matrix& m) {
    return {m.Data(), m.Data() + 16};
}

// Neither matrix is symmetric, so a missing transpose would be noticed, and the two differ so that
// a stale upload cannot pass for a new one.
const Matrix kA = Matrix::Translation(3, 4, 5).Mul(Matrix::Scaling(2, 0.5f, 1));
const Matrix kB = Matrix::RotationZ(0.3f).Mul(Matrix::Translation(-7, 8, 0));

TEST_F(ShadersTest, EveryProgramIsBuiltWithItsLayoutAndUniforms) {
    for (int i = 0; i < Shaders::SHADER_COUNT; ++i) {
        EXPECT_NE(Shaders::GetProgram(static_cast<Shaders::SHADER>(i)), 0u) << "program " << i;
    }
    // Attributes are bound in list order; samplers point at units 0...3.
    const GLuint blend = Shaders::GetProgram(Shaders::SHADER_BLEND);
    EXPECT_EQ(glGetAttribLocation(blend, "a_pos"), 0);
    EXPECT_EQ(glGetAttribLocation(blend, "a_color"), 1);
    EXPECT_EQ(glGetAttribLocation(blend, "a_blend"), 2);
    EXPECT_EQ(glGetAttribLocation(blend, "a_uv"), 3);
    const GLuint wiper = Shaders::GetProgram(Shaders::SHADER_WIPER_MASK);
    // A sampler that was never assigned reads 0, so units 1 and 2 are what prove the assignment.
    // Starting value at -1 keeps a failed query from matching unit 0.
    for (GLint unit = 0; unit < 3; ++unit) {
        const std::string name = "u_tex" + std::to_string(unit);
        GLint value = -1;
        glGetUniformiv(wiper, glGetUniformLocation(wiper, name.c_str()), &value);
        EXPECT_EQ(value, unit) << name;
    }

    struct Case {
        Shaders::SHADER shader;
        Shaders::UNIFORM uniform;
        const char* name;  // null: the slot must be -1
    };
    const Case cases[] = {
        {Shaders::SHADER_CLEAR, Shaders::UNIFORM_WVP, nullptr},  // empty name
        {Shaders::SHADER_CLEAR, Shaders::UNIFORM_COLOR, "u_color"},
        {Shaders::SHADER_FILL, Shaders::UNIFORM_WVP, "u_wvp"},
        {Shaders::SHADER_FILL, Shaders::UNIFORM_COLOR, nullptr},  // beyond the list
        {Shaders::SHADER_SPRITE_NT, Shaders::UNIFORM_COLOR, "u_color"},
        {Shaders::SHADER_LAYER_NORMAL, Shaders::UNIFORM_PARAM, nullptr},  // program lacks it
        {Shaders::SHADER_LAYER_MONO, Shaders::UNIFORM_PARAM, "u_param"},
        {Shaders::SHADER_FONT, Shaders::UNIFORM_COLOR2, "u_color2"},
        {Shaders::SHADER_FONT_BORDER, Shaders::UNIFORM_DISTS, "u_dists"},
        {Shaders::SHADER_TAP_EFFECT, Shaders::UNIFORM_PARAMS, "u_params"},
        {Shaders::SHADER_BLUR, Shaders::UNIFORM_WEIGHT, "u_weight"},
        {Shaders::SHADER_ANDROID_MOVIE, Shaders::UNIFORM_UVMATRIX, "u_uvmatrix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "program " << c.shader << " slot " << c.uniform);
        // Slots are looked up in the current program, so each case selects its own first. Passing
        // false skips the matrix upload, as only locations matter here.
        Shaders::SetShader(c.shader, false);
        const GLuint program = Shaders::GetProgram(c.shader);
        const GLint expected = c.name ? glGetUniformLocation(program, c.name) : -1;
        // A uniform missing from the program would give -1 on both sides and let the comparison
        // below pass.
        if (c.name) {
            EXPECT_GE(expected, 0);
        }
        EXPECT_EQ(Shaders::GetUniformLocation(c.uniform), expected);
    }
    glUseProgram(0);
    EXPECT_EQ(Shaders::GetUniformLocation(Shaders::UNIFORM_WVP), -1);
}

TEST_F(ShadersTest, SelectingTheCurrentProgramUploadsNothingButSetWVPReachesItAtOnce) {
    Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, kA);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_FILL), Elements(kA.Transpose()));

    // Zeros written past Shaders act as a marker: if they are still there after SetShader,
    // re-selecting the current program uploaded nothing, although true was passed.
    const float zeros[16] = {};
    glUniformMatrix4fv(glGetUniformLocation(Shaders::GetProgram(Shaders::SHADER_FILL), "u_wvp"), 1, GL_FALSE,
                       zeros);
    Shaders::SetShader(Shaders::SHADER_FILL, true);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_FILL), std::vector<float>(16, 0.0f));

    Shaders::SetWVP(kB);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_FILL), Elements(kB.Transpose()));

    // A switch uploads the stored matrix, unless asked not to.
    Shaders::SetShader(Shaders::SHADER_SPRITE_TEX1, true);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_SPRITE_TEX1), Elements(kB.Transpose()));
    // SetWVP(kA) reaches SHADER_FILL, the current program, and replaces the stored matrix. Going
    // back with false skips the upload, so SHADER_SPRITE_TEX1 still holds the kB it received at
    // its last switch.
    Shaders::SetShader(Shaders::SHADER_FILL, false);
    Shaders::SetWVP(kA);
    Shaders::SetShader(Shaders::SHADER_SPRITE_TEX1, false);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_SPRITE_TEX1), Elements(kB.Transpose()));

    // SetShaderAndWVP re-selects even the current program.
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, kA);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_SPRITE_TEX1), Elements(kA.Transpose()));
}

TEST_F(ShadersTest, DrawingIntoATextureGetsTheFlippedMatrix) {
    RenderTexture target(8, 8);
    BindTarget(target);
    Shaders::SetShaderAndWVP(Shaders::SHADER_FILL, kA);
    // GL counts texture rows from the bottom, so negating y makes the first stored row the top of
    // the picture. The scale may turn a 0 into -0, which still compares equal as a float.
    const Matrix flipped = kA.Mul(Matrix::Scaling(1, -1, 1));
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_FILL), Elements(flipped.Transpose()));

    // A renderbuffer colour target is not a texture: no flip.
    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA4, 8, 8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // The flip depends on what is attached when the matrix is uploaded, so each change of target
    // is followed by another SetWVP with the same kA.
    Shaders::SetWVP(kA);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_FILL), Elements(kA.Transpose()));
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glDeleteRenderbuffers(1, &colour);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Shaders::SetWVP(kA);
    EXPECT_EQ(UniformMatrix(Shaders::SHADER_FILL), Elements(kA.Transpose()));
}

TEST_F(ShadersTest, SetBlendSwitchesWritesAndBlending) {
    Shaders::SetBlend(Shaders::BLEND_NO_COLOR);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Coming from BLEND_NO_COLOR, this mode has to turn the colour writes back on itself; nothing
    // resets the mask between the two calls.
    Shaders::SetBlend(Shaders::BLEND_PM_SUB);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    // The factors and the equation are checked although blending is off. BLEND_PM_SUB subtracts
    // and was set just before, so GL_FUNC_ADD here shows that the equation was reset too.
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &value);
    EXPECT_EQ(value, GL_ZERO);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &value);
    EXPECT_EQ(value, GL_FUNC_ADD);
}

// One quad of colour `src` drawn over a target cleared to `dst`, with 8-bit channels read back.
TEST_F(ShadersTest, BlendModesOnKnownPixels) {
    struct Case {
        Shaders::BLENDFUNC mode;
        uint32_t src;
        uint32_t dst;
        uint32_t expected;
    };
    // src: a 0.502, r 0.251, g 0.502, b 0; dst: a 0.251, r 0.125, g 0.502, b 1.
    // For modes 2 to 7 alpha is src.a (1 - dst.a) + dst.a = 0.627.
    const uint32_t src = 0x80408000u;
    const uint32_t dst = 0x402080FFu;
    // Red for BLEND_ALPHA works out as 64 x 0.502 + 32 x 0.498 = 48, which is 0x30. Green for
    // BLEND_PM_ADD reaches 128 + 128 = 256 and clamps to 0xFF. BLEND_PM_SUB has a source of its
    // own because the shared one would drive both red and green to 0 and hide how much was
    // subtracted.
    const Case cases[] = {
        {Shaders::BLEND_NO_COLOR, src, dst, dst},
        {Shaders::BLEND_OPAQUE, src, dst, src},
        {Shaders::BLEND_ALPHA, src, dst, 0xA030807Fu},           // src.rgb src.a + dst.rgb (1 - src.a)
        {Shaders::BLEND_ADD, src, dst, 0xA040C0FFu},             // src.rgb src.a + dst.rgb
        {Shaders::BLEND_SUB, src, dst, 0xA00040FFu},             // dst.rgb - src.rgb src.a
        {Shaders::BLEND_PM_ALPHA, src, dst, 0xA050C07Fu},        // src.rgb + dst.rgb (1 - src.a)
        {Shaders::BLEND_PM_ADD, src, dst, 0xA060FFFFu},          // src.rgb + dst.rgb
        {Shaders::BLEND_PM_SUB, 0x80204000u, dst, 0xA00040FFu},  // dst.rgb - src.rgb
        // A transparent target takes the coverage of what is drawn into it.
        {Shaders::BLEND_ALPHA, 0x80FF0000u, 0x00000000u, 0x80800000u},
        {Shaders::BLEND_PM_ALPHA, 0x80800000u, 0x00000000u, 0x80800000u},
        {Shaders::BLEND_ALPHA, 0xFF00FF00u, 0x80FF0000u, 0xFF00FF00u},
    };
    RenderTexture target(4, 4);
    BindTarget(target);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " src " << Hex(c.src) << " dst " << Hex(c.dst));
        // The BLEND_NO_COLOR case can leave colour writes off, and a clear obeys the colour mask.
        // Without this line the next case would start from old pixels.
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        ClearSurface(1, c.dst, 1.0f, 0);
        Primitive quad;
        quad.SetXYXY(0, 0, 4, 4);
        quad.SetColor(c.src);
        quad.DrawTile(c.mode);
        const uint32_t actual = ReadPixel(1, 2);
        EXPECT_TRUE(Near(actual, c.expected)) << "got " << Hex(actual) << ", expected " << Hex(c.expected);
    }
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
}

TEST_F(ShadersTest, TextureUnitIsLeftActive) {
    Shaders::SetTexture2D(2, 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE2);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(ShadersTest, VertexArrayEnablesOnlyTheProgramsAttributes) {
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    ASSERT_GT(maxAttributes, 6);
    // Slot 6 plays an attribute left on by other code: SHADER_BLEND does not use it, yet a draw
    // would still have to fetch from it while it is enabled.
    glEnableVertexAttribArray(6);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // While a buffer is bound, GL takes attribute pointers as offsets into it. SetVertexArray
    // passes addresses in client memory, so it has to unbind this buffer first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);

    const float vertices[4 * 8] = {};
    Shaders::SetShader(Shaders::SHADER_BLEND, false);
    Shaders::SetVertexArray(vertices);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    auto enabled = [](GLuint slot) {
        GLint value = 0;
        glGetVertexAttribiv(slot, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        return value != 0;
    };
    for (GLuint slot = 0; slot < 4; ++slot) EXPECT_TRUE(enabled(slot)) << slot;
    EXPECT_FALSE(enabled(6));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(3, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<const char*>(vertices) + 16);

    Shaders::SetShader(Shaders::SHADER_FILL, false);
    Shaders::SetVertexArray(vertices);
    EXPECT_TRUE(enabled(0) && enabled(1));
    // SHADER_BLEND switched slots 2 and 3 on; SHADER_FILL uses slots 0 and 1, so the other two
    // must go off again.
    EXPECT_FALSE(enabled(2) || enabled(3));

    glUseProgram(0);
    glEnableVertexAttribArray(5);
    Shaders::SetVertexArray(vertices);  // no program of the table: untouched
    EXPECT_TRUE(enabled(5));
    glDisableVertexAttribArray(5);
    glDeleteBuffers(1, &buffer);
}

// A source broken on purpose: the programs using it fail, every other one is still built.
TEST_F(ShadersTest, AFailedProgramFailsInitializeAndShowsTheLog) {
    struct Case {
        const char* sourceName;
        const char* source;
        std::vector<Shaders::SHADER> failed;
        const char* logLine;  // expected among the host log lines
    };
    // 0x0501 is GL_INVALID_VALUE, which glAttachShader raises for a name GL did not create, so the
    // message shows that compiling left no shader to attach. The layer_vert case breaks five
    // programs at once because they share that vertex source.
    const Case cases[] = {
        {"dissolve_frag",
         "#version 100\nvoid main() { gl_FragColor = undefined_name; }\n",
         {Shaders::SHADER_DISSOLVE},
         "glAttachShader() failed.(0x0501)"},
        {"layer_vert",
         "#version 100\nvoid main() { gl_Position = 1; }\n",
         {Shaders::SHADER_LAYER_NORMAL, Shaders::SHADER_LAYER_MONO, Shaders::SHADER_LAYER_FILL,
          Shaders::SHADER_LAYER_NEGATIVE, Shaders::SHADER_LAYER_GAMMA},
         "glAttachShader() failed.(0x0501)"},
        // Compiles, but reads a varying no vertex stage writes: only linking fails.
        {"sprite_tex1_frag",
         "#version 100\nprecision mediump float;\nvarying vec4 v_missing;\n"
         "void main() { gl_FragColor = v_missing; }\n",
         {Shaders::SHADER_SPRITE_TEX1, Shaders::SHADER_SPRITE_2D},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceName);
        std::vector<std::string> screens;
        // The lambda refers to screens, which lives for one pass of the loop, so the callback has
        // to be removed before the pass ends.
        Shaders::SetFailureScreen([&](const std::string& log) { screens.push_back(log); });
        Shaders::Finalize();
        Shaders::SetSourceOverride(c.sourceName, c.source);
        bool built = true;
        std::string logLines;
        {
            LogCapture capture;
            built = Shaders::Initialize();
            logLines = capture.Text();
        }
        // Both hooks are cleared before the first ASSERT, which leaves the test at once on failure
        // and would otherwise keep the broken source in place for later tests.
        Shaders::SetSourceOverride(c.sourceName, nullptr);
        Shaders::SetFailureScreen(nullptr);

        EXPECT_FALSE(built);
        ASSERT_EQ(screens.size(), 1u);
        const std::string& text = screens[0];
        // rfind with position 0 can match only at the start, so this is a prefix test. The text
        // begins with the clear program, whose sources no case replaces.
        EXPECT_EQ(text.rfind("shader initialize failed.\ncompiling vertex shader...(clear_vert)\n"
                             "compiling fragment shader...(clear_frag)\nlinking...\n",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(std::string("(") + c.sourceName + ")\n"), std::string::npos);
        if (c.logLine) {
            EXPECT_NE(logLines.find(c.logLine), std::string::npos) << logLines;
        }
        for (int i = 0; i < Shaders::SHADER_COUNT; ++i) {
            const auto shader = static_cast<Shaders::SHADER>(i);
            bool shouldFail = false;
            for (Shaders::SHADER f : c.failed) shouldFail |= f == shader;
            EXPECT_EQ(Shaders::GetProgram(shader) == 0, shouldFail) << "program " << i;
        }

        // Selecting a failed program leaves no program current.
        Shaders::SetShader(Shaders::SHADER_FILL, false);
        Shaders::SetShader(c.failed[0], true);
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(current, 0);
        EXPECT_EQ(Shaders::GetUniformLocation(Shaders::UNIFORM_WVP), -1);
    }

    // Without a failure screen the text goes to the log.
    Shaders::Finalize();
    Shaders::SetSourceOverride("blur_frag", "not glsl");
    std::string logLines;
    {
        LogCapture capture;
        EXPECT_FALSE(Shaders::Initialize());
        logLines = capture.Text();
    }
    Shaders::SetSourceOverride("blur_frag", nullptr);
    EXPECT_NE(logLines.find("shader initialize failed.\n"), std::string::npos);

    // Rebuilt with no override in place, so the table is complete again when the test ends.
    Shaders::Finalize();
    ASSERT_TRUE(Shaders::Initialize());
}

TEST_F(ShadersTest, InitializeKeepsTheCallersProgram) {
    // A program of the caller's own, made from two of the table's sources.
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    const char* sources[2] = {clear_vert, clear_frag};
    glShaderSource(vertex, 1, &sources[0], nullptr);
    glShaderSource(fragment, 1, &sources[1], nullptr);
    glCompileShader(vertex);
    glCompileShader(fragment);
    const GLuint own = glCreateProgram();
    glAttachShader(own, vertex);
    glAttachShader(own, fragment);
    glLinkProgram(own);
    glUseProgram(own);

    Shaders::Finalize();
    glUseProgram(own);
    ASSERT_TRUE(Shaders::Initialize());
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    // In ES 2.0 glUniform1i writes to the current program, so assigning sampler units means
    // switching programs, and Initialize has to switch back afterwards.
    EXPECT_EQ(current, static_cast<GLint>(own));
    EXPECT_EQ(Shaders::GetUniformLocation(Shaders::UNIFORM_WVP), -1);

    glUseProgram(0);
    glDeleteProgram(own);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
}

}  // namespace
}  // namespace rinto::test
