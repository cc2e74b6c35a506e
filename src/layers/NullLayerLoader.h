// Layer type 0: a NullLayer, a slot with properties that draws nothing. GL thread only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class NullLayerLoader : public LayerLoader {
public:
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
};

}  // namespace rinto
