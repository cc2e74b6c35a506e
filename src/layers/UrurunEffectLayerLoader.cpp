/*
 * Each call builds a fresh distortion layer of the stored kind, with its seed left at the default
 * 0.
 */
#include "layers/UrurunEffectLayerLoader.h"

#include "layers/UrurunEffectLayer.h"

namespace rinto {

std::unique_ptr<Layer> UrurunEffectLayerLoader::CreateLayer(const Layer* previous) {
    return std::make_unique<UrurunEffectLayer>(kind_, previous);
}

}  // namespace rinto
