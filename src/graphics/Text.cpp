#include "graphics/Text.h"

#include <GLES2/gl2.h>

#include <memory>

#include "base/Matrix.h"
#include "graphics/Font.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "message/MessageTextLayouter.h"
#include "message/MessageTextParser.h"

namespace rinto {
namespace {

constexpr u32 kDefaultBorderColor = 0xF0000000;
constexpr int kVertexFloats = 5;  // x, y, u, v, r
constexpr float kBorderSamplePixels = 1.5f;
constexpr float kDiagonal = 0.707f;

}  // namespace

Text::Text() : borderColor_(Color::FromARGB(kDefaultBorderColor)) {}

Text::~Text() { ClearText(); }

void Text::ClearText() {
    chars_.clear();
    if (vertexBuffer_) {
        GLuint buffer = vertexBuffer_;
        glDeleteBuffers(1, &buffer);
        vertexBuffer_ = 0;
    }
    vertexCount_ = 0;
    contentWidth_ = contentHeight_ = 0.0f;
}

void Text::SetText(const Font* font, const char* markup, const Attribute& attribute) {
    MessageTextParser parser(markup ? markup : "", nullptr);
    SetText(font, &parser, attribute);
}

void Text::SetText(const Font* font, TextParser* parser, const Attribute& attribute) {
    ClearText();
    if (!font || !parser) {
        host::Log("Text : no %s to set the text with\n", font ? "parser" : "font");
        return;
    }
    border_ = attribute.border != 0;
    const float margin = border_ ? kBorderMargin : 0.0f;

    MessageTextLayouter::Config config;
    config.width = attribute.width - 2 * margin;
    config.align = 0;
    config.spaceAbove = attribute.spaceAbove;
    config.spaceBelow = attribute.spaceBelow;
    config.lineSpacing = attribute.lineSpacing;
    config.rubySize = 0.0f;
    config.fontSize = attribute.fontSize;
    config.pitch = 1.0f;
    config.kinsoku = 1;
    config.rubySpace = attribute.rubySpace;
    config.wordWrap = attribute.wordWrap;
    MessageTextLayouter layouter(font, config, MessageTextLayouter::DefaultParam{999, 50, 200});
    parser->Parse(&layouter);

    // The gradient runs over the font's line box, ascent to descent, whatever the text size.
    const float lineBox = static_cast<float>(font->Ascent() + font->Descent() > 0 ? font->Ascent() + font->Descent() : 1);
    std::vector<float> vertices;
    for (const MessageTextLayouter::Command* command : layouter.GetCommands()) {
        if (command->type != MessageTextLayouter::TYPE_CHAR) continue;
        if (attribute.maxLines > 0 && command->line >= attribute.maxLines) continue;
        const auto* c = static_cast<const MessageTextLayouter::Char*>(command);
        FontTexture::GlyphRef glyph(font, c->code);
        // A missing glyph, or one with nothing to draw (a space), gets no quad.
        if (!glyph || glyph->width == 0 || glyph->height == 0 || c->scaleX <= 0.0f || c->scale <= 0.0f) continue;

        Char ch;
        ch.firstVertex = static_cast<int>(chars_.size()) * 4;
        ch.color = c->color;
        ch.ruby = c->ruby != 0;
        ch.x = c->x + margin;
        ch.y = c->y + margin;
        ch.scaleX = c->scaleX;
        ch.scaleY = c->scale;
        const float h = kBorderSamplePixels / (ch.scaleX * glyph->width) * glyph->uExtent;
        const float l = kBorderSamplePixels / (ch.scaleY * glyph->height) * glyph->vExtent;
        const float samples[8][2] = {{-kDiagonal * h, -kDiagonal * l}, {0, -l}, {kDiagonal * h, -kDiagonal * l},
                                     {-h, 0}, {h, 0}, {-kDiagonal * h, kDiagonal * l}, {0, l},
                                     {kDiagonal * h, kDiagonal * l}};
        for (int k = 0; k < 4; ++k) {
            ch.dists[k][0] = samples[2 * k][0];
            ch.dists[k][1] = samples[2 * k][1];
            ch.dists[k][2] = samples[2 * k + 1][0];
            ch.dists[k][3] = samples[2 * k + 1][1];
        }

        // With a border the quad grows by 2 pixels on every side to make room for the outline;
        // without one it shrinks by 1. The texture coordinates follow the quad either way.
        const float o = border_ ? 2.0f : -1.0f;
        const float g = border_ ? 4.0f : -2.0f;
        const float left = ch.x + ch.scaleX * glyph->offsetX - o;
        const float right = left + glyph->width * ch.scaleX + g;
        const float top = ch.y + ch.scaleY * glyph->offsetY - o;
        const float bottom = top + glyph->height * ch.scaleY + g;
        const float pu = g / (2 * glyph->width * ch.scaleX);
        const float pv = g / (2 * glyph->height * ch.scaleY);
        const float u0 = -pu * glyph->uExtent;
        const float u1 = (1 + pu) * glyph->uExtent;
        const float v0 = -pv * glyph->vExtent;
        const float v1 = (1 + pv) * glyph->vExtent;
        const float r0 = ch.ruby ? 0.0f : (glyph->offsetY + glyph->ascent) / lineBox;
        const float r1 = ch.ruby ? 0.0f : (glyph->offsetY + glyph->ascent + static_cast<float>(glyph->height)) / lineBox;
        const float quad[4][kVertexFloats] = {
            {left, top, u0, v0, r0}, {right, top, u1, v0, r0}, {left, bottom, u0, v1, r1}, {right, bottom, u1, v1, r1}};
        for (const auto& vertex : quad) vertices.insert(vertices.end(), vertex, vertex + kVertexFloats);
        ch.glyph = std::move(glyph);
        chars_.push_back(std::move(ch));
    }

    contentWidth_ = layouter.GetWidth() + 2 * margin;
    contentHeight_ = layouter.GetHeight() + 2 * margin;
    if (chars_.empty()) return;

    GLint previous = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLenum error = glGetError();
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous));
    if (buffer == 0 || error != GL_NO_ERROR) {
        host::Log("Text : vertex buffer of %zu glyphs failed (0x%04x)\n", chars_.size(), error);
        if (buffer) glDeleteBuffers(1, &buffer);
        return;
    }
    vertexBuffer_ = buffer;
    vertexCount_ = static_cast<int>(chars_.size()) * 4;
}

void Text::Render(const Matrix& matrix, const Size& size) {
    RenderWithWVP(matrix.Mul(Matrix::OrthoOffCenter(0, size.width, size.height, 0, -10000, 10000)));
}

void Text::Render(const Size& size) { Render(Matrix::Identity(), size); }

void Text::RenderWithWVP(const Matrix& matrix) {
    if (!vertexBuffer_) return;
    const Matrix wvp = Matrix::Translation(-contentWidth_ * anchor_.x, -contentHeight_ * anchor_.y, 0)
                           .Mul(Matrix::Scaling(scaleX_, scaleY_, 0))
                           .Mul(Matrix::Translation(location_.x, location_.y, 0))
                           .Mul(matrix);
    Shaders::SetWVP(wvp);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);

    if (border_ && borderColor_.a > 0.0f) {
        Shaders::SetShader(Shaders::SHADER_FONT_BORDER, true);
        Shaders::SetVertexArray(nullptr);
        const int dists = Shaders::GetUniformLocation(Shaders::UNIFORM_DISTS);
        glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_BORDER_COLOR), borderColor_.r, borderColor_.g,
                    borderColor_.b, borderColor_.a);
        for (const Char& c : chars_) {
            glUniform4fv(dists, 4, &c.dists[0][0]);
            Shaders::SetTexture2D(0, c.glyph->texture);
            glDrawArrays(GL_TRIANGLE_STRIP, c.firstVertex, 4);
            host::FrameStats::AddDraw(1, 4);
        }
    }
    if (color1_.a > 0.0f || color2_.a > 0.0f) {
        Shaders::SetShader(Shaders::SHADER_FONT, true);
        Shaders::SetVertexArray(nullptr);
        const int color1 = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR1);
        const int color2 = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR2);
        for (const Char& c : chars_) {
            const Color glyphColor = Color::FromARGB(c.color);
            const Color top = glyphColor.Mul(color1_);
            const Color bottom = glyphColor.Mul(color2_);
            glUniform4f(color1, top.r, top.g, top.b, top.a);
            glUniform4f(color2, bottom.r, bottom.g, bottom.b, bottom.a);
            Shaders::SetTexture2D(0, c.glyph->texture);
            glDrawArrays(GL_TRIANGLE_STRIP, c.firstVertex, 4);
            host::FrameStats::AddDraw(1, 4);
        }
    }
    // Everything else draws from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace rinto
