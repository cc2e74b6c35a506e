/*
 * Turns rectangles, texture coordinates and packed colours into quads for the sprite shaders. A
 * nine-patch is worked out as four lines each way and handed to the grid, the grid draws its cells
 * as plain sprites, and a plain sprite is a blended one without a second texture.
 * DrawBlendedSprite is therefore the one place that binds textures and sets the quad's blend
 * weights.
 */
#include "ui/SpriteDraw.h"

#include <algorithm>
#include <cmath>

#include "base/Rect.h"
#include "graphics/Primitive.h"

namespace rinto {
namespace {

uint32_t Byte(float value) {
    // Rounds to the nearest step, not down: 0.5 gives 127.5 and so 128 (0x80). Input outside the
    // range ends at 0 or 255.
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Matrix ScreenProjection() {
    return Matrix::OrthoOffCenter(0, 1920, 1080, 0, -1, 1);
}

uint32_t AlphaColor(float alpha) {
    return Byte(alpha) << 24 | 0xFFFFFF;
}

uint32_t FadeColor(uint32_t argb, float alpha) {
    // Only the alpha byte changes: 0x80FFFFFF at 0.5 is 128 / 255 * 0.5 = 0.251, which packs to 64
    // and gives 0x40FFFFFF.
    const float a = static_cast<float>(argb >> 24) / 255.0f * alpha;
    return Byte(a) << 24 | (argb & 0xFFFFFF);
}

uint32_t BlendWeights(float weight) {
    const uint32_t w = Byte(weight);
    return w | w << 8 | w << 16 | w << 24;
}

void DrawSprite(unsigned texture, const Rect& rect, const UVRect& uv, uint32_t argb,
                Shaders::BLENDFUNC blend) {
    DrawBlendedSprite(texture, 0, rect, uv, argb, 0, blend);
}

void DrawBlendedSprite(unsigned first, unsigned second, const Rect& rect, const UVRect& uv, uint32_t argb,
                       float weight, Shaders::BLENDFUNC blend) {
    if (!first) return;
    Primitive quad;
    quad.SetXYXY(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width,
                 rect.origin.y + rect.size.height);
    quad.SetUVUV(uv.u0, uv.v0, uv.u1, uv.v1);
    quad.SetColor(argb);
    Shaders::SetTexture2D(0, first);
    // Without a second texture, or at weight 0, the plain path below runs and unit 1 is not
    // touched.
    if (second && weight > 0) {
        Shaders::SetTexture2D(1, second);
        quad.SetBlend(BlendWeights(weight));
        quad.DrawBlendedSprite(blend);
        Shaders::SetTexture2D(0, first);
        return;
    }
    quad.SetBlend(0);
    quad.DrawSprite(blend);
}

void DrawSpriteGrid(unsigned texture, const float* xs, const float* us, int columns, const float* ys,
                    const float* vs, int rows, uint32_t argb, Shaders::BLENDFUNC blend) {
    if (!texture) return;
    for (int j = 0; j + 1 < rows; ++j) {
        // Lines that meet or cross make a cell without area; it is skipped and its neighbours
        // still draw.
        if (ys[j + 1] <= ys[j]) continue;
        for (int i = 0; i + 1 < columns; ++i) {
            if (xs[i + 1] <= xs[i]) continue;
            DrawSprite(texture, Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]),
                       UVRect{us[i], vs[j], us[i + 1], vs[j + 1]}, argb, blend);
        }
    }
}

void DrawNinePatch(unsigned texture, const Rect& rect, const NinePatch& patch, uint32_t argb,
                   Shaders::BLENDFUNC blend) {
    const float w = rect.size.width;
    const float h = rect.size.height;
    // Corners that do not fit give up the same share of their size on both sides.
    const float fitX = patch.left + patch.right > w && w > 0 ? w / (patch.left + patch.right) : 1.0f;
    const float fitY = patch.top + patch.bottom > h && h > 0 ? h / (patch.top + patch.bottom) : 1.0f;
    const float x0 = rect.origin.x;
    const float y0 = rect.origin.y;
    // With left and right 60 in a width of 90, fitX is 0.75 and both corners become 45 wide. The
    // two inner lines then meet and the grid skips the middle column. The texture shares below
    // stay as they are, so a corner is squeezed, not cropped.
    const float xs[4] = {x0, x0 + patch.left * fitX, x0 + w - patch.right * fitX, x0 + w};
    const float ys[4] = {y0, y0 + patch.top * fitY, y0 + h - patch.bottom * fitY, y0 + h};
    const float us[4] = {0, patch.uLeft, 1 - patch.uRight, 1};
    const float vs[4] = {0, patch.vTop, 1 - patch.vBottom, 1};
    DrawSpriteGrid(texture, xs, us, 4, ys, vs, 4, argb, blend);
}

}  // namespace rinto
