// Layer type 1: a solid rectangle of a size and a colour code. GL thread only.
#pragma once

#include "base/Color.h"
#include "base/Size.h"
#include "layers/LayerLoader.h"

namespace rinto {

class TileLayerLoader : public LayerLoader {
public:
    // `width`, `height` in layer units; `colorCode` as for DecodeColor.
    TileLayerLoader(int width, int height, int colorCode);
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;

    // A decimal code clamped to 0 ... 9999 whose digits, thousands to units, are alpha, red,
    // green and blue, each digit d meaning d / 9: 9999 is opaque white, 9000 opaque black.
    static Color DecodeColor(int colorCode);

    const Size& GetSize() const { return size_; }
    const Color& GetColor() const { return color_; }

private:
    Size size_;
    Color color_;
};

}  // namespace rinto
