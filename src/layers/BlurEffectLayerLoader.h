// Layer type 5: the blur effect over the layers behind it. The BlurEffectLayer kind is not part of
// the runtime yet: the loader keeps its parameters and creates no layer, saying so in the log. GL
// thread only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class BlurEffectLayerLoader : public LayerLoader {
public:
    BlurEffectLayerLoader() = default;
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
};

}  // namespace rinto
