/*
 * Draws one filled quad with a colour worked out entirely on the CPU. The layer colour times the
 * tile colour decides the pass, and then goes through the filter into the vertices.
 */
#include "layers/TileLayer.h"

#include "graphics/Primitive.h"
#include "graphics/Shaders.h"

namespace rinto {

TileLayer::TileLayer(const Size& size, const Color& color, const Layer* previous)
    : Layer(previous), size_(size), color_(color) {}

TileLayer::TileLayer(const TileLayer* source) : Layer(source), size_(source->size_), color_(source->color_) {}

void TileLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (!IsVisible()) return;
    const Color c = GetColor().Mul(color_).Saturate();
    const int blend = GetBlend();
    const bool opaque = blend == 0 && c.a >= 1.0f;
    // Each visible tile passes this test in exactly one of the two passes; with alpha 0.5 it is
    // the translucent one.
    if (opaque != opaquePass) return;
    BeginMask(order, false, Clip(GetClipRect()));
    Primitive quad;
    quad.SetXYXY(0, 0, size_.width, size_.height);
    quad.SetColor(Color::ToARGB(ApplyFilter(c, GetFilter(), GetFilterParam())));
    Shaders::SetShaderAndWVP(
        Shaders::SHADER_FILL,
        Matrix::Translation(-size_.width / 2, -size_.height / 2, 0).Mul(GetWVP(UpdateRenderParam(parent))));
    quad.DrawTile(opaquePass ? Shaders::BLEND_OPAQUE : _blendFuncs[blend]);
    EndMask();
}

std::unique_ptr<Layer> TileLayer::Clone() const {
    return std::make_unique<TileLayer>(this);
}

}  // namespace rinto
