// A laid-out block of static text (menu labels, captions, dialogs): glyph quads in one vertex
// buffer, drawn with a vertical colour gradient and an optional border. GL thread only.
//
//   Text text;
//   text.SetText(g_sysFont.get(), "@c900.赤@c.い", attribute);
//   text.SetLocation(Point(960, 540));
//   text.SetAnchorPoint(Point(0.5f, 0.5f));
//   text.Render(Size(1920, 1080));
#pragma once

#include <vector>

#include "base/Color.h"
#include "base/Point.h"
#include "base/Size.h"
#include "base/Types.h"
#include "graphics/FontTexture.h"
#include "message/GlyphVertexBuffer.h"

namespace rinto {

class Font;
class Matrix;
class TextParser;

class Text {
public:
    struct Attribute {
        float width = 0.0f;  // line width, border included
        float fontSize = 0.0f;
        float lineSpacing = 0.0f;
        u8 border = 0;
        u8 wordWrap = 0;
        u8 rubySpace = 0;
        float spaceAbove = 0.0f;
        float spaceBelow = 0.0f;
        int maxLines = 0;  // 0 = no limit
    };

    struct Char {
        FontTexture::GlyphRef glyph;
        int firstVertex = 0;
        u32 color = 0;  // 0xAARRGGBB from the markup
        bool ruby = false;
        float x = 0.0f;  // pen position
        float y = 0.0f;  // baseline
        float scaleX = 1.0f;
        float scaleY = 1.0f;
        float dists[4][4] = {};  // the border's eight samples as (u, v, u, v)
    };

    // Pixels added on every side of a text with a border.
    static constexpr float kBorderMargin = 2.0f;

    Text();
    ~Text();
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    // Releases the glyphs and the vertex buffer; the content size becomes 0.
    void ClearText();
    // True when there is something to draw.
    explicit operator bool() const { return static_cast<bool>(vertexBuffer_); }

    // `markup` is UTF-8 message markup, parsed without pronoun substitution. A null font or a
    // null parser leaves the text empty.
    void SetText(const Font* font, const char* markup, const Attribute& attribute);
    void SetText(const Font* font, TextParser* parser, const Attribute& attribute);

    void SetLocation(const Point& location) { location_ = location; }
    // Fractions of the content size: (0.5, 0.5) puts the centre at the location.
    void SetAnchorPoint(const Point& anchor) { anchor_ = anchor; }
    void SetScale(float scale) { scaleX_ = scaleY_ = scale; }
    void SetScale(float scaleX, float scaleY) {
        scaleX_ = scaleX;
        scaleY_ = scaleY;
    }
    void SetTextColor(const Color& color) { color1_ = color2_ = color; }
    void SetTextColor(const Color& top, const Color& bottom) {
        color1_ = top;
        color2_ = bottom;
    }
    void SetBorderColor(const Color& color) { borderColor_ = color; }

    // Content size × scale.
    Size GetContentSize() const { return Size(contentWidth_ * scaleX_, contentHeight_ * scaleY_); }
    const std::vector<Char>& GetChars() const { return chars_; }

    // Draws in a screen of `size` units with the origin at the top left, after `matrix`.
    void Render(const Matrix& matrix, const Size& size);
    void Render(const Size& size);
    void RenderWithWVP(const Matrix& wvp);

private:
    Point location_ = Point::Zero;
    Point anchor_ = Point::Zero;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    Color color1_ = Color(1, 1, 1, 1);
    Color color2_ = Color(1, 1, 1, 1);
    Color borderColor_;
    float contentWidth_ = 0.0f;
    float contentHeight_ = 0.0f;
    std::vector<Char> chars_;
    bool border_ = false;
    int vertexCount_ = 0;
    GlyphVertexBuffer vertexBuffer_;
};

}  // namespace rinto
