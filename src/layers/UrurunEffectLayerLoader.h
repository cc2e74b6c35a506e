// Layer type 8: the wavering effect of a kind over the layers behind it. GL thread only.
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
