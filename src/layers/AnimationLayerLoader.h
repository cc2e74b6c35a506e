// Layer type 4: the animation chosen by its number (AnimationLayer::Create). GL thread only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class AnimationLayerLoader : public LayerLoader {
public:
    explicit AnimationLayerLoader(int number) : number_(number) {}
    // Null, with a log line, for a number that names no animation.
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    int GetNumber() const { return number_; }

private:
    int number_ = 0;
};

}  // namespace rinto
