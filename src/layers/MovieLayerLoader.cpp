/*
 * Copies the stored volume kind and volume into the layer's parameters and builds the movie layer
 * from the path.
 */
#include "layers/MovieLayerLoader.h"

#include "layers/MovieLayer.h"

namespace rinto {

std::unique_ptr<Layer> MovieLayerLoader::CreateLayer(const Layer* previous) {
    MovieLayer::Param param;
    param.volumeKind = volumeKind_;
    param.volume = volume_;
    return std::make_unique<MovieLayer>(path_, param, previous);
}

}  // namespace rinto
