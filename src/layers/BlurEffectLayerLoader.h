// Layer type 5: the blur effect over the layers behind it. GL thread only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class BlurEffectLayerLoader : public LayerLoader {
public:
    BlurEffectLayerLoader() = default;
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
};

}  // namespace rinto
