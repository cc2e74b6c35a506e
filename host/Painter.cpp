/*
 * Draws rectangles with one shader program that serves solid colours, pictures and alpha-only
 * textures, chosen by a uniform. Begin has to come first in a pass: it stores the design size and
 * the viewport that both the vertex transform and the clip conversion use. FillRect and
 * DrawTexture end in the same private Draw, which issues one triangle strip per rectangle straight
 * from the stack. Clips are kept as a stack of rectangles in design units, already intersected,
 * and the top one is turned into the GL scissor whenever the stack changes.
 */
#include "host/Painter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "host/FrameStats.h"
#include "host/Log.h"
#include "host/Texture.h"

namespace host {
namespace {

const char* const kVertexSource = R"(#version 100
attribute vec2 a_pos;
attribute vec2 a_uv;
uniform vec4 u_transform;
varying mediump vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = vec4(a_pos * u_transform.xy + u_transform.zw, 0.0, 1.0);
}
)";

// u_mode.x: 0 solid, 1 textured; u_mode.y: 1 when the texture holds coverage only.
const char* const kFragmentSource = R"(#version 100
precision mediump float;
uniform lowp sampler2D u_tex0;
uniform lowp vec4 u_color;
uniform vec2 u_mode;
varying mediump vec2 v_uv;
void main() {
    lowp vec4 texel = texture2D(u_tex0, v_uv);
    lowp vec4 sampled = mix(texel, vec4(1.0, 1.0, 1.0, texel.a), u_mode.y);
    gl_FragColor = u_color * mix(vec4(1.0), sampled, u_mode.x);
}
)";

// Returns 0 on failure, with the shader object already deleted; otherwise the caller owns the
// shader.
GLuint Compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    if (!shader) return 0;
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log("painter : shader compile failed : %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Splits 0xAARRGGBB into the red, green, blue, alpha order of the uniform: 0x80FF0000 becomes 1,
// 0, 0 and about 0.5.
void SetColor(GLint location, uint32_t argb) {
    glUniform4f(location, static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                static_cast<float>(argb >> 24) / 255.0f);
}

}  // namespace

std::unique_ptr<Painter> Painter::Create() {
    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
    GLuint program = (vertex && fragment) ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attribute locations take effect at the next link, so they are bound before
        // glLinkProgram; Draw relies on these fixed numbers.
        glBindAttribLocation(program, kPositionAttribute, "a_pos");
        glBindAttribLocation(program, kUvAttribute, "a_uv");
        glLinkProgram(program);
        GLint status = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &status);
        if (status != GL_TRUE) {
            char log[1024] = {};
            glGetProgramInfoLog(program, sizeof(log), nullptr, log);
            Log("painter : program link failed : %s", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A shader still attached to a program is only marked for deletion and goes away with it, so
    // this is right on success and on failure.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    if (!program) return nullptr;

    std::unique_ptr<Painter> painter(new Painter());
    painter->program_ = program;
    painter->transformLocation_ = glGetUniformLocation(program, "u_transform");
    painter->colorLocation_ = glGetUniformLocation(program, "u_color");
    painter->modeLocation_ = glGetUniformLocation(program, "u_mode");
    painter->samplerLocation_ = glGetUniformLocation(program, "u_tex0");
    return painter;
}

Painter::~Painter() {
    if (program_) glDeleteProgram(program_);
}

// The viewport is read only here, so a later glViewport needs another Begin. Sizes of zero or less
// become 1 because the scales divide by them. Clips left from an earlier pass are dropped.
void Painter::Begin(float designWidth, float designHeight) {
    designWidth_ = designWidth > 0 ? designWidth : 1;
    designHeight_ = designHeight > 0 ? designHeight : 1;
    glGetIntegerv(GL_VIEWPORT, viewport_);
    clips_.clear();
    glDisable(GL_SCISSOR_TEST);
}

void Painter::FillRect(const RectF& rect, uint32_t argb) {
    Draw(rect, {0, 0, 1, 1}, argb, 0, false);
}

void Painter::DrawTexture(const Texture& texture, const RectF& rect, uint32_t tintArgb, const RectF& uv) {
    if (!texture.Valid()) return;
    Draw(rect, uv, tintArgb, texture.Name(), texture.IsAlphaOnly());
}

void Painter::PushClip(const RectF& rect) {
    RectF clip = rect;
    if (!clips_.empty()) {
        const RectF& outer = clips_.back();
        const float left = std::max(clip.x, outer.x);
        const float bottom = std::max(clip.y, outer.y);
        const float right = std::min(clip.x + clip.width, outer.x + outer.width);
        const float top = std::min(clip.y + clip.height, outer.y + outer.height);
        // Example: inside an outer clip from 0 to 100, a clip at 80 with width 50 ends at 100 and
        // is 20 wide. Clips that do not meet get size 0, which hides everything; the entry is
        // still pushed so that each PopClip matches its PushClip.
        clip = {left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom)};
    }
    clips_.push_back(clip);
    ApplyClip();
}

void Painter::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void Painter::ApplyClip() {
    if (clips_.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const RectF& clip = clips_.back();
    const float scaleX = static_cast<float>(viewport_[2]) / designWidth_;
    const float scaleY = static_cast<float>(viewport_[3]) / designHeight_;
    // Edges are rounded outwards so that partly covered pixels stay visible. With a viewport 960
    // wide at x 0 for a design width of 1920, a clip at 101 with width 50 covers 50.5 to 75.5 and
    // becomes pixels 50 to 76.
    const int left = viewport_[0] + static_cast<int>(std::floor(clip.x * scaleX));
    const int bottom = viewport_[1] + static_cast<int>(std::floor(clip.y * scaleY));
    const int right = viewport_[0] + static_cast<int>(std::ceil((clip.x + clip.width) * scaleX));
    const int top = viewport_[1] + static_cast<int>(std::ceil((clip.y + clip.height) * scaleY));
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
}

// Sets every piece of GL state it names on each call and does not put the old values back, so
// other GL code sharing the context must set its own state again afterwards.
void Painter::Draw(const RectF& rect, const RectF& uv, uint32_t argb, unsigned texture, bool alphaOnly) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const float left = rect.x;
    const float right = rect.x + rect.width;
    const float bottom = rect.y;
    const float top = rect.y + rect.height;
    const float uLeft = uv.x;
    const float uRight = uv.x + uv.width;
    // v runs down the texture while y runs up the screen, so the smaller v belongs to the top
    // edge.
    const float vTop = uv.y;
    const float vBottom = uv.y + uv.height;
    // Strip order: top-left, top-right, bottom-left, bottom-right.
    const float vertices[] = {left, top,    uLeft, vTop,    right, top,    uRight, vTop,
                              left, bottom, uLeft, vBottom, right, bottom, uRight, vBottom};

    glUseProgram(program_);
    // Maps design units to clip space, -1 to 1: with a width of 1920, x 0 gives -1, 960 gives 0
    // and 1920 gives 1.
    glUniform4f(transformLocation_, 2.0f / designWidth_, 2.0f / designHeight_, -1.0f, -1.0f);
    SetColor(colorLocation_, argb);
    // Texture name 0 stands for a solid fill; the shader then weighs the sampled texel with 0.
    glUniform2f(modeLocation_, texture ? 1.0f : 0.0f, alphaOnly ? 1.0f : 0.0f);
    glUniform1i(samplerLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    // Colour is weighted by source alpha because it is not premultiplied. Alpha itself uses GL_ONE
    // so that coverage adds up in the target: 0.5 over 0.5 gives 0.75, where GL_SRC_ALPHA would
    // give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    // With no buffer bound, the pointers below are read as client memory; otherwise they would be
    // taken as offsets into that buffer. `vertices` only has to live until glDrawArrays returns.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), vertices);
    glVertexAttribPointer(kUvAttribute, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), vertices + 2);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kUvAttribute);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(kPositionAttribute);
    glDisableVertexAttribArray(kUvAttribute);
    FrameStats::AddDraw(1, 4);
}

}  // namespace host
