/*
 * Checks that a GL state snapshot brings the host's state back after other code has changed it.
 * The one test sets values unlike the defaults, reads them into a list of numbers, constructs the
 * snapshot, overwrites the state and restores it. A second reading must then equal the first,
 * entry by entry. The readings are comparable because ReadState appends its entries in a fixed
 * order and leaves the state as it found it.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/HostScene.h"
#include "support/GLTest.h"

namespace rinto {
namespace {

// Everything GLStatus promises to keep, read back as numbers.
std::vector<float> ReadState() {
    // The position in this list is what a failure reports: 0 to 2 are the program, framebuffer and
    // renderbuffer, 3 to 6 the viewport, 7 to 10 the clear colour, 11 and 12 the depth and stencil
    // clear values, 13 and 14 the buffers. Vertex attributes start at 15, followed by one entry
    // per texture unit.
    std::vector<float> state;
    auto ints = [&](GLenum name, int count = 1) {
        GLint values[4] = {};
        glGetIntegerv(name, values);
        for (int i = 0; i < count; ++i) state.push_back(static_cast<float>(values[i]));
    };
    auto floats = [&](GLenum name, int count) {
        GLfloat values[4] = {};
        glGetFloatv(name, values);
        for (int i = 0; i < count; ++i) state.push_back(values[i]);
    };
    ints(GL_CURRENT_PROGRAM);
    ints(GL_FRAMEBUFFER_BINDING);
    ints(GL_RENDERBUFFER_BINDING);
    ints(GL_VIEWPORT, 4);
    floats(GL_COLOR_CLEAR_VALUE, 4);
    floats(GL_DEPTH_CLEAR_VALUE, 1);
    ints(GL_STENCIL_CLEAR_VALUE);
    ints(GL_ARRAY_BUFFER_BINDING);
    ints(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint i = 0; i < attributes; ++i) {
        GLint enabled = 0;
        glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        state.push_back(static_cast<float>(enabled));
    }
    // The texture binding can only be queried for the active unit, so the loop has to switch
    // units. The active one is saved first and set again afterwards, or the reading itself would
    // change the state under test.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (GLint i = 0; i < units; ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        ints(GL_TEXTURE_BINDING_2D);
    }
    glActiveTexture(static_cast<GLenum>(active));
    state.push_back(static_cast<float>(active));
    for (GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST}) {
        state.push_back(glIsEnabled(capability) ? 1.0f : 0.0f);
    }
    for (GLenum name :
         {GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB,
          GL_BLEND_EQUATION_ALPHA, GL_CULL_FACE_MODE, GL_FRONT_FACE, GL_DEPTH_FUNC, GL_STENCIL_WRITEMASK,
          GL_STENCIL_FUNC, GL_STENCIL_REF, GL_STENCIL_VALUE_MASK, GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL,
          GL_STENCIL_PASS_DEPTH_PASS}) {
        ints(name);
    }
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    state.push_back(depthMask ? 1.0f : 0.0f);
    return state;
}

class GLStatusTest : public test::GLTest {
protected:
    // The delete calls ignore zero names, so this also works for a test that never ran
    // SetUnusualState. If the program is still current when it is deleted, GL frees it only at
    // glUseProgram(0).
    void TearDown() override {
        glDeleteTextures(2, textures_);
        glDeleteBuffers(2, buffers_);
        glDeleteRenderbuffers(1, &renderbuffer_);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteProgram(program_);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // A host state far from the defaults, so that restoring the defaults would not pass.
    void SetUnusualState() {
        glGenTextures(2, textures_);
        glGenBuffers(2, buffers_);
        glGenRenderbuffers(1, &renderbuffer_);
        glGenFramebuffers(1, &framebuffer_);
        program_ = glCreateProgram();
        const char* vertex = "attribute vec4 p; void main() { gl_Position = p; }";
        const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        glShaderSource(shaders[0], 1, &vertex, nullptr);
        glShaderSource(shaders[1], 1, &fragment, nullptr);
        for (GLuint shader : shaders) {
            glCompileShader(shader);
            glAttachShader(program_, shader);
        }
        glLinkProgram(program_);
        glDeleteShader(shaders[0]);
        glDeleteShader(shaders[1]);
        glUseProgram(program_);

        // Units 3 and 0 get different textures and unit 5 is left active, so a restore that mixes
        // up units or forgets the active one shows.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, textures_[0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures_[1]);
        glActiveTexture(GL_TEXTURE5);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glViewport(3, 5, 101, 77);
        glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
        glClearDepthf(0.375f);
        glClearStencil(9);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(5);
        glEnable(GL_BLEND);
        // Four different factors, so that mixing up colour and alpha or source and destination is
        // noticed.
        glBlendFuncSeparate(GL_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR);
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_SUBTRACT);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        glFrontFace(GL_CW);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_GEQUAL);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0x3C);
        glStencilFunc(GL_NOTEQUAL, 7, 0x5A);
        glStencilOp(GL_INCR_WRAP, GL_INVERT, GL_DECR);
    }

    // What the game might do between snapshot and restore, framebuffer included.
    void Scramble() {
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glViewport(0, 0, 10, 10);
        glClearColor(1, 1, 1, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Attribute 2 goes off and 0 comes on, so the restore has to work in both directions; 5
        // stays on throughout.
        glDisableVertexAttribArray(2);
        glEnableVertexAttribArray(0);
        for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE3, GL_TEXTURE7}) {
            glActiveTexture(unit);
            // Units 0 and 3 swap textures and unit 7, which SetUnusualState left alone, gains one
            // that the restore must take away.
            glBindTexture(GL_TEXTURE_2D, textures_[unit == GL_TEXTURE3 ? 1 : 0]);
        }
        glActiveTexture(GL_TEXTURE1);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glBlendEquation(GL_FUNC_ADD);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }

    GLuint textures_[2] = {};
    GLuint buffers_[2] = {};
    GLuint renderbuffer_ = 0;
    GLuint framebuffer_ = 0;
    GLuint program_ = 0;
};

TEST_F(GLStatusTest, RestoresAChangedStateExactly) {
    SetUnusualState();
    // A rejected GL call leaves its state unchanged, so an error here would mean that part of the
    // unusual state was never set.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<float> before = ReadState();

    // The constructor takes the snapshot, so this must stand after SetUnusualState and before
    // Scramble.
    HostScene::GLStatus status;
    Scramble();
    // Without a real change the comparison below would pass even if restore did nothing.
    ASSERT_NE(ReadState(), before);
    status.restore();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<float> after = ReadState();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "state entry " << i;
}

}  // namespace
}  // namespace rinto
