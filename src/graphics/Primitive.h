// A quad of four vertices in strip order top-left, top-right, bottom-left, bottom-right: the
// workhorse of 2D drawing. Positions go through the WVP matrix set with Shaders; each draw counts
// one call and four vertices in host::FrameStats. GL thread only.
#pragma once

#include <cstdint>

#include "graphics/Shaders.h"

namespace rinto {

class Primitive {
public:
    struct Vertex {
        float x;
        float y;
        uint32_t color;  // 0xAARRGGBB
        uint32_t blend;  // weights of the second texture, lowest byte for red
        float u;
        float v;
    };

    // Corners (0, 0) to (100, 100), texture coordinates 0 to 1, white, blend weights all 0xFF.
    Primitive();

    void SetXYXY(float left, float top, float right, float bottom);
    void SetUVUV(float uLeft, float vTop, float uRight, float vBottom);
    void SetColor(uint32_t argb);
    void SetBlend(uint32_t weights);
    bool IsBlended() const;

    // Untextured (SHADER_FILL).
    void DrawTile(Shaders::BLENDFUNC blend) const;
    // The texture on unit 0 (SHADER_SPRITE_TEX1).
    void DrawSprite(Shaders::BLENDFUNC blend) const;
    // Units 0 and 1 at the same coordinates mixed per channel by the blend weights
    // (SHADER_BLEND); exactly DrawSprite when no vertex has a weight.
    void DrawBlendedSprite(Shaders::BLENDFUNC blend) const;

    Vertex vertices[4];
};

}  // namespace rinto
