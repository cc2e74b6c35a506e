/*
 * Decodes a size and a decimal colour code once and builds each requested tile from them.
 */
#include "layers/TileLayerLoader.h"

#include <algorithm>

#include "layers/TileLayer.h"

namespace rinto {

TileLayerLoader::TileLayerLoader(int width, int height, int colorCode)
    : size_(float(width), float(height)), color_(DecodeColor(colorCode)) {}

Color TileLayerLoader::DecodeColor(int colorCode) {
    const int code = std::clamp(colorCode, 0, 9999);
    // Code 9050 gives alpha 9 / 9 = 1, red 0, green 5 / 9 and blue 0. Negative codes clamp to 0,
    // which is fully transparent.
    auto digit = [&](int divisor) { return float(code / divisor % 10) / 9.0f; };
    return Color(digit(100), digit(10), digit(1), digit(1000));
}

std::unique_ptr<Layer> TileLayerLoader::CreateLayer(const Layer* previous) {
    return std::make_unique<TileLayer>(size_, color_, previous);
}

}  // namespace rinto
