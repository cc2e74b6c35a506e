// Layer type 6: a movie inside the layer tree. This is what the story asks of it (MOVIEWAIT
// waits while it prepares or plays); the layer that draws a playing movie derives from it, and
// until that kind is built the movie loader makes no layer. GL thread only.
#pragma once

#include "layers/Layer.h"

namespace rinto {

class MovieLayer : public Layer {
public:
    // Still opening the movie: nothing to show yet.
    virtual bool IsPrepare() const = 0;
    // Started and not at its end (also while preparing); false for a movie that cannot play.
    virtual bool IsPlaying() const = 0;

protected:
    explicit MovieLayer(const Layer* previous) : Layer(previous) {}
};

}  // namespace rinto
