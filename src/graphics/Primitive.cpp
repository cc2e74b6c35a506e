/*
 * Draws a four-vertex quad as a triangle strip, repacking the public vertices into the layout of
 * the chosen shader. The setters only change the vertex array and each draw reads it afresh, so
 * the quad can be altered and drawn again. DrawBlendedSprite hands over to DrawSprite when no
 * weight is set.
 */
#include "graphics/Primitive.h"

#include <GLES2/gl2.h>

#include "host/FrameStats.h"

namespace rinto {
namespace {

// Vertex layouts of SHADER_FILL, SHADER_SPRITE_TEX1 and SHADER_BLEND.
struct TileVertex {
    float x, y, z;
    uint32_t color;
};
struct SpriteVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
struct BlendVertex {
    float x, y;
    uint32_t color;
    uint32_t blend;
    float u0, v0, u1, v1;
};
// Only a pointer reaches SetVertexArray, so a changed size would go unnoticed there. The sums are
// 12 + 4, 12 + 4 + 8 and 8 + 8 + 16 bytes.
static_assert(sizeof(TileVertex) == 16 && sizeof(SpriteVertex) == 24 && sizeof(BlendVertex) == 32,
              "vertex layouts must match the program table's strides");

// Callers select the shader first and keep the vertices alive until this returns.
void DrawStrip(const void* vertices) {
    Shaders::SetVertexArray(vertices);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

}  // namespace

// The weights start non-zero, so DrawBlendedSprite uses both textures until SetBlend(0) is called.
Primitive::Primitive()
    : vertices{{0.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f, 0.0f},
               {100.0f, 0.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f, 0.0f},
               {0.0f, 100.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f, 1.0f},
               {100.0f, 100.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f, 1.0f}} {}

// Vertices 1 and 2 are the diagonal shared by the strip's two triangles, hence two left-to-right
// rows and not a walk round the edge.
void Primitive::SetXYXY(float left, float top, float right, float bottom) {
    vertices[0].x = left;
    vertices[0].y = top;
    vertices[1].x = right;
    vertices[1].y = top;
    vertices[2].x = left;
    vertices[2].y = bottom;
    vertices[3].x = right;
    vertices[3].y = bottom;
}

void Primitive::SetUVUV(float uLeft, float vTop, float uRight, float vBottom) {
    vertices[0].u = uLeft;
    vertices[0].v = vTop;
    vertices[1].u = uRight;
    vertices[1].v = vTop;
    vertices[2].u = uLeft;
    vertices[2].v = vBottom;
    vertices[3].u = uRight;
    vertices[3].v = vBottom;
}

void Primitive::SetColor(uint32_t argb) {
    for (Vertex& vertex : vertices) vertex.color = argb;
}

void Primitive::SetBlend(uint32_t weights) {
    for (Vertex& vertex : vertices) vertex.blend = weights;
}

// One non-zero corner is enough to need the second texture.
bool Primitive::IsBlended() const {
    for (const Vertex& vertex : vertices) {
        if (vertex.blend != 0) return true;
    }
    return false;
}

void Primitive::DrawTile(Shaders::BLENDFUNC blend) const {
    Shaders::SetShader(Shaders::SHADER_FILL, true);
    Shaders::SetBlend(blend);
    TileVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        // Texture coordinates and weights are dropped, as the fill layout has no place for them.
        strip[i] = {vertices[i].x, vertices[i].y, 0.0f, vertices[i].color};
    }
    DrawStrip(strip);
}

void Primitive::DrawSprite(Shaders::BLENDFUNC blend) const {
    Shaders::SetShader(Shaders::SHADER_SPRITE_TEX1, true);
    Shaders::SetBlend(blend);
    SpriteVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        const Vertex& s = vertices[i];
        strip[i] = {s.x, s.y, 0.0f, s.color, s.u, s.v};
    }
    DrawStrip(strip);
}

void Primitive::DrawBlendedSprite(Shaders::BLENDFUNC blend) const {
    if (!IsBlended()) {
        DrawSprite(blend);
        return;
    }
    Shaders::SetShader(Shaders::SHADER_BLEND, true);
    Shaders::SetBlend(blend);
    BlendVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        const Vertex& s = vertices[i];
        // Unlike the other two layouts, this one carries no z.
        strip[i] = {s.x, s.y, s.color, s.blend, s.u, s.v, s.u, s.v};
    }
    DrawStrip(strip);
}

}  // namespace rinto
