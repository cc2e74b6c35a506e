// Layer type 8: the "ururun" effect of a kind. The UrurunEffectLayer kind is not part of the
// runtime yet: the loader keeps its parameters and creates no layer, saying so in the log. GL
// thread only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class UrurunEffectLayerLoader : public LayerLoader {
public:
    explicit UrurunEffectLayerLoader(int kind) : kind_(kind) {}
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    int GetKind() const { return kind_; }

private:
    int kind_ = 0;
};

}  // namespace rinto
