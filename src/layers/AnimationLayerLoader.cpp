/*
 * Turns the stored animation number into a layer; an unknown number is logged and the caller
 * receives null.
 */
#include "layers/AnimationLayerLoader.h"

#include "host/Log.h"
#include "layers/AnimationLayer.h"

namespace rinto {

std::unique_ptr<Layer> AnimationLayerLoader::CreateLayer(const Layer* previous) {
    std::unique_ptr<Layer> layer = AnimationLayer::Create(number_, previous);
    if (!layer) host::Log("LayerLoader : no animation %d; nothing is shown\n", number_);
    return layer;
}

}  // namespace rinto
