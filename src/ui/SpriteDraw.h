// The drawing the menus and the title share: atlas sprites over rectangles of the current WVP,
// blended pairs, and sprites cut into a grid whose border cells keep their size (nine-patches,
// three-part strips). A texture of 0 draws nothing. GL thread only.
#pragma once

#include <cstdint>

#include "base/Matrix.h"
#include "graphics/Shaders.h"

namespace rinto {

class Rect;

// The logical screen: 1920 x 1080, origin at the top left, y down.
Matrix ScreenProjection();

// White at `alpha` (clamped to 0 ... 1) as 0xAARRGGBB.
uint32_t AlphaColor(float alpha);
// `argb` with its alpha multiplied by `alpha`.
uint32_t FadeColor(uint32_t argb, float alpha);
// The same weight (clamped to 0 ... 1) for the four channels of a blended sprite.
uint32_t BlendWeights(float weight);

struct UVRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

void DrawSprite(unsigned texture, const Rect& rect, const UVRect& uv, uint32_t argb,
                Shaders::BLENDFUNC blend);
// `second` mixed over `first` by `weight`; just `first` when `second` is 0.
void DrawBlendedSprite(unsigned first, unsigned second, const Rect& rect, const UVRect& uv, uint32_t argb,
                       float weight, Shaders::BLENDFUNC blend);

// A grid of (columns - 1) x (rows - 1) cells: cell (i, j) spans xs[i] ... xs[i + 1] and
// ys[j] ... ys[j + 1] with the texture's us[i] ... us[i + 1] and vs[j] ... vs[j + 1].
void DrawSpriteGrid(unsigned texture, const float* xs, const float* us, int columns, const float* ys,
                    const float* vs, int rows, uint32_t argb, Shaders::BLENDFUNC blend);

// Corners of a nine-patch: their size on screen, and their share of the sprite's width and
// height. Corners larger than the rectangle shrink to fit it.
struct NinePatch {
    float left, top, right, bottom;
    float uLeft, vTop, uRight, vBottom;
};
void DrawNinePatch(unsigned texture, const Rect& rect, const NinePatch& patch, uint32_t argb,
                   Shaders::BLENDFUNC blend);

}  // namespace rinto
