/*
 * Holds a grid of coloured characters and draws it over the screen in one draw call. Printing only
 * writes into cells_, through PrintC, and makes no GL call; Render later turns the non-blank cells
 * into textured quads. Text stays, frame after frame, until other text overwrites it or Clear
 * blanks the grid. The glyph texture is made by the first Render that finds something to draw.
 * Rendering and destruction need the GL context current.
 */
#include "app/DebugInfo.h"

#include <GLES2/gl2.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/Matrix.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"
#include "host/TextureUpload.h"

namespace rinto {
namespace {

// The range holds 95 - 32 + 1 = 64 characters, which as 8 x 8 glyphs of 8 x 8 pixels fill the 64 x
// 64 texture exactly. The glyph table, BuildTexture and the texture coordinates in Render rely on
// that fit, so these four values change together.
constexpr int kFirstChar = 32;
constexpr int kLastChar = 95;
constexpr int kTextureSize = 64;
constexpr int kGlyphSize = 8;

// Characters 32 to 95, eight rows of eight 2-bit pixels each, the leftmost pixel in the top bits.
// Pixel values index kGlyphColors.
const uint16_t kGlyphs[64][8] = {
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},  // ' '
    {0x0340, 0x0340, 0x0340, 0x0340, 0x0340, 0x0140, 0x0340, 0x0140},  // '!'
    {0x0DD0, 0x0DD0, 0x0550, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},  // '"'
    {0x0DD0, 0x3FF4, 0x1DD4, 0x0DD0, 0x0DD0, 0x3FF4, 0x1DD4, 0x0550},  // '#'
    {0x0340, 0x0FF4, 0x3754, 0x1FD0, 0x0774, 0x3FD4, 0x1750, 0x0140},  // '$'
    {0x3D00, 0x3D34, 0x15D4, 0x0350, 0x0D40, 0x35F4, 0x14F4, 0x0054},  // '%'
    {0x0F40, 0x35D0, 0x3750, 0x1D40, 0x3774, 0x35D4, 0x1F74, 0x0554},  // '&'
    {0x0340, 0x0340, 0x0140, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000},  // "'"
    {0x00D0, 0x0350, 0x0D40, 0x0D00, 0x0D00, 0x0740, 0x01D0, 0x0050},  // '('
    {0x0D00, 0x0740, 0x01D0, 0x00D0, 0x00D0, 0x0350, 0x0D40, 0x0500},  // ')'
    {0x0000, 0x0340, 0x3774, 0x1FD4, 0x3774, 0x1754, 0x0140, 0x0000},  // '*'
    {0x0000, 0x0340, 0x0340, 0x3FF4, 0x1754, 0x0340, 0x0140, 0x0000},  // '+'
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0F40, 0x0740, 0x0D40, 0x0500},  // ','
    {0x0000, 0x0000, 0x0000, 0x3FF4, 0x1554, 0x0000, 0x0000, 0x0000},  // '-'
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0F40, 0x0F40, 0x0540},  // '.'
    {0x0000, 0x0034, 0x00D4, 0x0350, 0x0D40, 0x3500, 0x1400, 0x0000},  // '/'
    {0x0FD0, 0x3574, 0x34F4, 0x3774, 0x3D74, 0x3534, 0x1FD4, 0x0550},  // '0'
    {0x0340, 0x0F40, 0x0740, 0x0340, 0x0340, 0x0340, 0x0FD0, 0x0550},  // '1'
    {0x0FD0, 0x3574, 0x1434, 0x00D4, 0x0350, 0x0D40, 0x3FF4, 0x1554},  // '2'
    {0x3FF4, 0x15D4, 0x0350, 0x01D0, 0x0074, 0x3434, 0x1FD4, 0x0550},  // '3'
    {0x00D0, 0x03D0, 0x0DD0, 0x35D0, 0x3FF4, 0x15D4, 0x00D0, 0x0050},  // '4'
    {0x3FF4, 0x3554, 0x3FD0, 0x1574, 0x0034, 0x3434, 0x1FD4, 0x0550},  // '5'
    {0x03D0, 0x0D50, 0x3500, 0x3FD0, 0x3574, 0x3434, 0x1FD4, 0x0550},  // '6'
    {0x3FF4, 0x1574, 0x00D4, 0x0350, 0x0D40, 0x0D00, 0x0D00, 0x0500},  // '7'
    {0x0FD0, 0x3574, 0x3434, 0x1FD4, 0x3574, 0x3434, 0x1FD4, 0x0550},  // '8'
    {0x0FD0, 0x3574, 0x3434, 0x1FF4, 0x0574, 0x00D4, 0x0F50, 0x0540},  // '9'
    {0x0000, 0x0F40, 0x0F40, 0x0540, 0x0F40, 0x0F40, 0x0540, 0x0000},  // ':'
    {0x0000, 0x0F40, 0x0F40, 0x0540, 0x0F40, 0x0740, 0x0D40, 0x0500},  // ';'
    {0x00D0, 0x0350, 0x0D40, 0x3500, 0x1D00, 0x0740, 0x01D0, 0x0050},  // '<'
    {0x0000, 0x0000, 0x3FF4, 0x1554, 0x3FF4, 0x1554, 0x0000, 0x0000},  // '='
    {0x0D00, 0x0740, 0x01D0, 0x0074, 0x00D4, 0x0350, 0x0D40, 0x0500},  // '>'
    {0x0FD0, 0x3574, 0x1434, 0x00D4, 0x0350, 0x0140, 0x0340, 0x0140},  // '?'
    {0x0FD0, 0x3574, 0x1434, 0x0F74, 0x3774, 0x3774, 0x1FD4, 0x0550},  // '@'
    {0x0FD0, 0x3574, 0x3434, 0x3FF4, 0x3574, 0x3434, 0x3434, 0x1414},  // 'A'
    {0x3FD0, 0x3574, 0x3434, 0x3FD4, 0x3574, 0x3434, 0x3FD4, 0x1550},  // 'B'
    {0x0FD0, 0x3574, 0x3414, 0x3400, 0x3400, 0x3434, 0x1FD4, 0x0550},  // 'C'
    {0x3F40, 0x35D0, 0x3474, 0x3434, 0x3434, 0x34D4, 0x3F50, 0x1540},  // 'D'
    {0x3FF4, 0x3554, 0x3400, 0x3FD0, 0x3550, 0x3400, 0x3FF4, 0x1554},  // 'E'
    {0x3FF4, 0x3554, 0x3400, 0x3FD0, 0x3550, 0x3400, 0x3400, 0x1400},  // 'F'
    {0x0FD0, 0x3574, 0x3414, 0x37F4, 0x3574, 0x3434, 0x1FF4, 0x0554},  // 'G'
    {0x3434, 0x3434, 0x3434, 0x3FF4, 0x3574, 0x3434, 0x3434, 0x1414},  // 'H'
    {0x0FD0, 0x0750, 0x0340, 0x0340, 0x0340, 0x0340, 0x0FD0, 0x0550},  // 'I'
    {0x03F4, 0x01D4, 0x00D0, 0x00D0, 0x00D0, 0x34D0, 0x1F50, 0x0540},  // 'J'
    {0x3434, 0x34D4, 0x3750, 0x3D40, 0x3740, 0x35D0, 0x3474, 0x1414},  // 'K'
    {0x3400, 0x3400, 0x3400, 0x3400, 0x3400, 0x3400, 0x3FF4, 0x1554},  // 'L'
    {0x3434, 0x3DF4, 0x3774, 0x3774, 0x3574, 0x3434, 0x3434, 0x1414},  // 'M'
    {0x3434, 0x3434, 0x3D34, 0x3774, 0x35F4, 0x3474, 0x3434, 0x1414},  // 'N'
    {0x0FD0, 0x3574, 0x3434, 0x3434, 0x3434, 0x3434, 0x1FD4, 0x0550},  // 'O'
    {0x3FD0, 0x3574, 0x3434, 0x3FD4, 0x3550, 0x3400, 0x3400, 0x1400},  // 'P'
    {0x0FD0, 0x3574, 0x3434, 0x3434, 0x3774, 0x35D4, 0x1F74, 0x0554},  // 'Q'
    {0x3FD0, 0x3574, 0x3434, 0x3FD4, 0x3750, 0x35D0, 0x3474, 0x1414},  // 'R'
    {0x0FF4, 0x3554, 0x3400, 0x1FD0, 0x0574, 0x0034, 0x3FD4, 0x1550},  // 'S'
    {0x3FF4, 0x1754, 0x0340, 0x0340, 0x0340, 0x0340, 0x0340, 0x0140},  // 'T'
    {0x3434, 0x3434, 0x3434, 0x3434, 0x3434, 0x3434, 0x1FD4, 0x0550},  // 'U'
    {0x3434, 0x3434, 0x3434, 0x3434, 0x3434, 0x1DD4, 0x0750, 0x0140},  // 'V'
    {0x3434, 0x3434, 0x3434, 0x3774, 0x3774, 0x3774, 0x1DD4, 0x0550},  // 'W'
    {0x3434, 0x3434, 0x1DD4, 0x0750, 0x0DD0, 0x3574, 0x3434, 0x1414},  // 'X'
    {0x3434, 0x3434, 0x3434, 0x1DD4, 0x0750, 0x0340, 0x0340, 0x0140},  // 'Y'
    {0x3FF4, 0x1574, 0x00D4, 0x0350, 0x0D40, 0x3500, 0x3FF4, 0x1554},  // 'Z'
    {0x0FD0, 0x0D50, 0x0D00, 0x0D00, 0x0D00, 0x0D00, 0x0FD0, 0x0550},  // '['
    {0x0000, 0x3400, 0x1D00, 0x0740, 0x01D0, 0x0074, 0x0014, 0x0000},  // '\\'
    {0x0FD0, 0x05D0, 0x00D0, 0x00D0, 0x00D0, 0x00D0, 0x0FD0, 0x0550},  // ']'
    {0x0340, 0x0DD0, 0x3574, 0x1414, 0x0000, 0x0000, 0x0000, 0x0000},  // '^'
    {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x3FF4, 0x1554},  // '_'

};

// RGBA 5-5-5-1: transparent, the shadow, grey, white. The cell colour multiplies them.
const uint16_t kGlyphColors[4] = {0x0000, 0x0001, 0xAD6B, 0xFFFF};

struct OverlayVertex {
    float x, y, u, v;
    uint32_t color;
};
static_assert(sizeof(OverlayVertex) == 20, "SHADER_SPRITE_2D reads 20-byte vertices");

// Maps every byte to a character that has a glyph, so Render needs no range check: 'q' becomes
// 'Q', while '{' (123), a tab and bytes above 127 become '?'. Those high bytes are caught whether
// char is signed or not, being either below 32 or above 95.
char Fold(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c < kFirstChar || c > kLastChar) return '?';
    return c;
}

}  // namespace

// A cell size of 0 gives a grid without cells instead of a division by zero; printing is then
// ignored and Render draws nothing. With 1080 units and cells of 32 there are 33 rows and 24 units
// over, so originY_ is 12. Spare width is not centred but left at the right edge. cells_ is sized
// from columns_ and rows_, which must stay declared before it.
DebugInfo::DebugInfo(unsigned screenWidth, unsigned screenHeight, unsigned cellSize)
    : columns_(cellSize ? static_cast<int>(screenWidth / cellSize) : 0),
      rows_(cellSize ? static_cast<int>(screenHeight / cellSize) : 0),
      cellSize_(static_cast<float>(cellSize)),
      screenWidth_(static_cast<float>(screenWidth)),
      screenHeight_(static_cast<float>(screenHeight)),
      originY_(cellSize ? static_cast<float>(screenHeight % cellSize) / 2.0f : 0.0f),
      cells_(static_cast<size_t>(columns_) * rows_, Cell{0xFFFFFF, ' '}) {}

// texture_ is still 0 if no character was ever drawn.
DebugInfo::~DebugInfo() {
    if (texture_) {
        GLuint name = texture_;
        glDeleteTextures(1, &name);
    }
}

void DebugInfo::Print(int x, int y, const char* text) {
    PrintC(x, y, 0xFFFFFF, text);
}

// A space in the text erases the cell it lands on. A start left of the grid drops the leading
// characters: "ABC" at x = -2 stores only 'C', in column 0. Nothing wraps to the next row.
void DebugInfo::PrintC(int x, int y, uint32_t rgb, const char* text) {
    if (!text || y < 0 || y >= rows_) return;
    for (; *text; ++text, ++x) {
        if (x >= columns_) break;
        if (x < 0) continue;
        Cell& cell = cells_[static_cast<size_t>(y) * columns_ + x];
        cell.character = Fold(*text);
        // The top byte is cleared because Render puts the alpha there.
        cell.rgb = rgb & 0xFFFFFF;
    }
}

// The fixed buffer cuts the result to 255 characters, still far more than a row of 60 cells can
// show.
void DebugInfo::PrintF(int x, int y, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    PrintC(x, y, 0xFFFFFF, text);
}

void DebugInfo::PrintCF(int x, int y, uint32_t rgb, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    PrintC(x, y, rgb, text);
}

void DebugInfo::Clear() {
    for (Cell& cell : cells_) cell = Cell{0xFFFFFF, ' '};
}

// 0 cannot be mistaken for a stored character, because Fold lets nothing below 32 through.
char DebugInfo::CharAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return 0;
    return cells_[static_cast<size_t>(y) * columns_ + x].character;
}

uint32_t DebugInfo::ColorAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return 0;
    return cells_[static_cast<size_t>(y) * columns_ + x].rgb;
}

// Unpacks the glyph table into one texture, glyph n at column n % 8 and row n / 8: 'A' is glyph 33
// and starts at pixel (8, 32). Render finds its texture coordinates by the same rule.
void DebugInfo::BuildTexture() {
    uint16_t pixels[kTextureSize * kTextureSize] = {};
    for (int glyph = 0; glyph < 64; ++glyph) {
        const int cellX = (glyph % 8) * kGlyphSize;
        const int cellY = (glyph / 8) * kGlyphSize;
        for (int row = 0; row < kGlyphSize; ++row) {
            for (int column = 0; column < kGlyphSize; ++column) {
                // Column 0 is shifted down by 14 bits, column 7 by none. The top row of '!' is
                // 0x0340: column 3 gives (0x0340 >> 8) & 3 = 3, white, and column 4 gives (0x0340
                // >> 6) & 3 = 1, the shadow.
                const int value = (kGlyphs[glyph][row] >> (2 * (7 - column))) & 3;
                pixels[(cellY + row) * kTextureSize + cellX + column] = kGlyphColors[value];
            }
        }
    }
    // Nearest filtering keeps pixel edges hard when 8 texels are stretched over a larger cell, and
    // mixes in nothing from the neighbouring glyph.
    host::TextureUpload upload(GL_NEAREST, GL_NEAREST, 2);
    upload.Level(0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, kTextureSize, kTextureSize, pixels);
    texture_ = upload.Release();
}

void DebugInfo::Render() {
    size_t count = 0;
    // Counting first gives the vertex array its exact size. The loop that fills it must skip cells
    // by the same test, or it would write past the end.
    for (const Cell& cell : cells_) {
        if (cell.character > ' ') ++count;
    }
    if (count == 0) return;
    if (!texture_) BuildTexture();

    vertices_.resize(count * 6 * sizeof(OverlayVertex));
    auto* out = reinterpret_cast<OverlayVertex*>(vertices_.data());
    const float texel = 1.0f / kTextureSize;
    for (int y = 0; y < rows_; ++y) {
        for (int x = 0; x < columns_; ++x) {
            const Cell& cell = cells_[static_cast<size_t>(y) * columns_ + x];
            if (cell.character <= ' ') continue;
            // 'A' (65) is glyph 33: u0 = 8 / 64 = 0.125 and v0 = 32 / 64 = 0.5, and the glyph ends
            // 0.125 further on each axis.
            const int glyph = cell.character - kFirstChar;
            const float u0 = static_cast<float>((glyph % 8) * kGlyphSize) * texel;
            const float v0 = static_cast<float>((glyph / 8) * kGlyphSize) * texel;
            const float u1 = u0 + kGlyphSize * texel;
            const float v1 = v0 + kGlyphSize * texel;
            const float left = static_cast<float>(x) * cellSize_;
            const float top = originY_ + static_cast<float>(y) * cellSize_;
            const float right = left + cellSize_;
            const float bottom = top + cellSize_;
            // Full alpha leaves the transparency to the texture.
            const uint32_t color = 0xFF000000u | cell.rgb;
            const OverlayVertex quad[6] = {{left, top, u0, v0, color},     {right, top, u1, v0, color},
                                           {left, bottom, u0, v1, color},  {right, top, u1, v0, color},
                                           {right, bottom, u1, v1, color}, {left, bottom, u0, v1, color}};
            std::memcpy(out, quad, sizeof(quad));
            out += 6;
        }
    }
    // In this projection y runs from 0 at the top down to screenHeight_, the same direction as the
    // cell rows.
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_2D,
                             Matrix::OrthoOffCenter(0, screenWidth_, screenHeight_, 0, -1, 1));
    Shaders::SetTexture2D(0, texture_);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);
    // The vertices are passed as a plain pointer, so vertices_ must not be resized before the draw
    // call has read them.
    Shaders::SetVertexArray(vertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count * 6));
    host::FrameStats::AddDraw(1, static_cast<uint32_t>(count * 6));
}

}  // namespace rinto
