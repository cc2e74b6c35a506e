/*
 * Collects transformed quads as plain triangles and submits them with as few state changes as
 * possible. Add stores six corners and one alpha per quad, and Draw reads them without emptying
 * the batch, so reuse needs Clear. Draw has two paths: colour packed into each vertex for a single
 * call, or colour in a uniform with one call per alpha.
 */
#include "layers/SpriteBatch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <map>

#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/FrameStats.h"
#include "layers/Layer.h"

namespace rinto {
namespace {

// The layout of SHADER_SPRITE_TEX1.
struct ColorVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ColorVertex) == 24, "must match the program table's stride");

// A packed 8-bit channel cannot hold values outside 0 ... 1. NaN fails the comparisons too and so
// takes the uniform path.
bool FitsVertexColor(const Color& c) {
    auto unit = [](float v) { return v >= 0.0f && v <= 1.0f; };
    return unit(c.r) && unit(c.g) && unit(c.b) && unit(c.a);
}

void DrawTriangles(const void* vertices, size_t count) {
    if (count == 0) return;
    // Only an address is passed, without a layout, so the program must be selected before this
    // call and its vertex format must match the data.
    Shaders::SetVertexArray(vertices);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
    host::FrameStats::AddDraw(1, uint32_t(count));
}

}  // namespace

void SpriteBatch::Add(const Matrix& m, const Quad& q, float alpha) {
    auto corner = [&](float x, float y, float u, float v) {
        // Only the x and y rows of the matrix are used: a translation by (10, 20) takes the corner
        // (-8, -8) to (2, 12).
        return Corner{x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13], u, v};
    };
    const Corner topLeft = corner(q.left, q.top, q.u0, q.v0);
    const Corner topRight = corner(q.right, q.top, q.u1, q.v0);
    const Corner bottomLeft = corner(q.left, q.bottom, q.u0, q.v1);
    const Corner bottomRight = corner(q.right, q.bottom, q.u1, q.v1);
    // Both triangles share the diagonal from top right to bottom left. Draw relies on six corners
    // per quad when it finds the alpha with i / 6: corners 6 to 11 read alphas_[1].
    corners_.insert(corners_.end(), {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight});
    alphas_.push_back(alpha);
}

void SpriteBatch::Clear() {
    corners_.clear();
    alphas_.clear();
}

void SpriteBatch::Draw(unsigned texture, const Matrix& wvp, const Color& color, int blend, int filter,
                       const Color& param) const {
    if (alphas_.empty()) return;
    blend = std::clamp(blend, 0, Layer::kBlendCount - 1);
    filter = std::clamp(filter, 0, Layer::kFilterCount - 1);
    // A filter without effect becomes 0, which opens the single-call path below.
    if (Layer::IsFilterNone(filter, param)) filter = 0;
    Shaders::SetTexture2D(0, texture);

    if (filter == 0 && FitsVertexColor(color)) {
        std::vector<ColorVertex> vertices;
        vertices.reserve(corners_.size());
        for (size_t i = 0; i < corners_.size(); ++i) {
            const Corner& c = corners_[i];
            // Clamped because the product is packed into bytes; the uniform path passes the alpha
            // on as it is.
            const float alpha = std::clamp(alphas_[i / 6], 0.0f, 1.0f);
            const uint32_t argb = Color::ToARGB(color.Mul(Color(1.0f, 1.0f, 1.0f, alpha)));
            vertices.push_back({c.x, c.y, 0.0f, argb, c.u, c.v});
        }
        Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, wvp);
        Shaders::SetBlend(Layer::_blendFuncs[blend]);
        DrawTriangles(vertices.data(), vertices.size());
        return;
    }

    // The colour goes through u_color here, so quads of one alpha share a call.
    std::map<float, std::vector<Corner>> byAlpha;
    // The map sorts by alpha, so groups are drawn from the lowest alpha up, and the order of
    // adding holds only within a group.
    for (size_t i = 0; i < corners_.size(); ++i) byAlpha[alphas_[i / 6]].push_back(corners_[i]);
    Shaders::SetShaderAndWVP(Layer::_shaders[filter], wvp);
    Shaders::SetBlend(Layer::_blendFuncs[blend]);
    const int paramLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_PARAM);
    if (paramLocation >= 0) glUniform4f(paramLocation, param.r, param.g, param.b, param.a);
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    for (const auto& [alpha, corners] : byAlpha) {
        if (colorLocation >= 0) glUniform4f(colorLocation, color.r, color.g, color.b, color.a * alpha);
        DrawTriangles(corners.data(), corners.size());
    }
}

unsigned SpriteBatch::FindTexture(const TXA4* atlas, const char* name) {
    return atlas != nullptr ? atlas->GetTextureByName(name) : 0;
}

}  // namespace rinto
