/*
 * Builds the blur layer from the one it replaces, so state can carry over.
 */
#include "layers/BlurEffectLayerLoader.h"

#include "layers/BlurEffectLayer.h"

namespace rinto {

std::unique_ptr<Layer> BlurEffectLayerLoader::CreateLayer(const Layer* previous) {
    return std::make_unique<BlurEffectLayer>(previous);
}

}  // namespace rinto
