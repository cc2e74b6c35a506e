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
constexpr float kBorderSamplePixels = 1.5f;

}  // namespace

Text::Text() : borderColor_(Color::FromARGB(kDefaultBorderColor)) {}

Text::~Text() {
    ClearText();
}

void Text::ClearText() {
    chars_.clear();
    vertexBuffer_.Destroy();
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
    const float lineBox =
        static_cast<float>(font->Ascent() + font->Descent() > 0 ? font->Ascent() + font->Descent() : 1);
    std::vector<float> vertices;
    for (const MessageTextLayouter::Command* command : layouter.GetCommands()) {
        if (command->type != MessageTextLayouter::TYPE_CHAR) continue;
        if (attribute.maxLines > 0 && command->line >= attribute.maxLines) continue;
        const auto* c = static_cast<const MessageTextLayouter::Char*>(command);
        FontTexture::GlyphRef glyph(font, c->code);
        // A missing glyph, or one with nothing to draw (a space), gets no quad.
        if (!glyph || glyph->width == 0 || glyph->height == 0 || c->scaleX <= 0.0f || c->scale <= 0.0f)
            continue;

        Char ch;
        ch.firstVertex = static_cast<int>(chars_.size()) * 4;
        ch.color = c->color;
        ch.ruby = c->ruby != 0;
        ch.x = c->x + margin;
        ch.y = c->y + margin;
        ch.scaleX = c->scaleX;
        ch.scaleY = c->scale;
        GlyphVertexBuffer::OutlineSamples(*glyph.Get(), ch.scaleX, ch.scaleY, kBorderSamplePixels,
                                          &ch.dists[0][0]);
        // With a border the quad grows by 2 pixels on every side to make room for the outline;
        // without one it shrinks by 1. The texture coordinates follow the quad either way.
        const float r0 = ch.ruby ? 0.0f : (glyph->offsetY + glyph->ascent) / lineBox;
        const float r1 =
            ch.ruby ? 0.0f : (glyph->offsetY + glyph->ascent + static_cast<float>(glyph->height)) / lineBox;
        GlyphVertexBuffer::AppendQuad(vertices, *glyph.Get(), ch.x, ch.y, ch.scaleX, ch.scaleY,
                                      border_ ? 2.0f : -1.0f, r0, r1);
        ch.glyph = std::move(glyph);
        chars_.push_back(std::move(ch));
    }

    contentWidth_ = layouter.GetWidth() + 2 * margin;
    contentHeight_ = layouter.GetHeight() + 2 * margin;
    if (chars_.empty()) return;

    if (!vertexBuffer_.Create(vertices)) return;
    vertexCount_ = static_cast<int>(chars_.size()) * 4;
}

void Text::Render(const Matrix& matrix, const Size& size) {
    RenderWithWVP(matrix.Mul(Matrix::OrthoOffCenter(0, size.width, size.height, 0, -10000, 10000)));
}

void Text::Render(const Size& size) {
    Render(Matrix::Identity(), size);
}

void Text::RenderWithWVP(const Matrix& matrix) {
    if (!vertexBuffer_) return;
    const Matrix wvp = Matrix::Translation(-contentWidth_ * anchor_.x, -contentHeight_ * anchor_.y, 0)
                           .Mul(Matrix::Scaling(scaleX_, scaleY_, 0))
                           .Mul(Matrix::Translation(location_.x, location_.y, 0))
                           .Mul(matrix);
    Shaders::SetWVP(wvp);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.GetBuffer());

    if (border_ && borderColor_.a > 0.0f) {
        Shaders::SetShader(Shaders::SHADER_FONT_BORDER, true);
        Shaders::SetVertexArray(nullptr);
        const int dists = Shaders::GetUniformLocation(Shaders::UNIFORM_DISTS);
        glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_BORDER_COLOR), borderColor_.r,
                    borderColor_.g, borderColor_.b, borderColor_.a);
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
