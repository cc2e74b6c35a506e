// A solid-coloured rectangle centred on the layer's position. GL thread only.
#pragma once

#include <memory>

#include "base/Color.h"
#include "base/Size.h"
#include "layers/Layer.h"

namespace rinto {

class TileLayer : public Layer {
public:
    // `size` in layer units; `color` multiplies the layer's own colour.
    TileLayer(const Size& size, const Color& color, const Layer* previous);
    explicit TileLayer(const TileLayer* source);

    // Opaque tiles (alpha blend, full alpha) draw in the opaque pass, all others in the
    // translucent pass.
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    const Size& GetSize() const { return size_; }
    const Color& GetTileColor() const { return color_; }

private:
    Size size_;
    Color color_;
};

}  // namespace rinto
