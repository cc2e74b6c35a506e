// Layer type 4: the animation chosen by its number. The AnimationLayer kind is not part of the
// runtime yet: the loader keeps its parameters and creates no layer, saying so in the log. GL
// thread only.
#pragma once

#include "layers/LayerLoader.h"

namespace rinto {

class AnimationLayerLoader : public LayerLoader {
public:
    explicit AnimationLayerLoader(int number) : number_(number) {}
    std::unique_ptr<Layer> CreateLayer(const Layer* previous) override;
    int GetNumber() const { return number_; }

private:
    int number_ = 0;
};

}  // namespace rinto
