/*
 * Builds the layer straight from the previous one, with no file to read first.
 */
#include "layers/NullLayerLoader.h"

#include "layers/NullLayer.h"

namespace rinto {

std::unique_ptr<Layer> NullLayerLoader::CreateLayer(const Layer* previous) {
    return std::make_unique<NullLayer>(previous);
}

}  // namespace rinto
