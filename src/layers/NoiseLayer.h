// Film noise over the whole screen: the tile "noise" of the effect atlas repeated 3.75 x 2.125
// times, jumping to a new random offset every update. The tile must be a power of two on each
// side, since GL ES 2 repeats only such textures. Endless. GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "layers/AnimationLayer.h"
#include "layers/LayerRandom.h"

namespace rinto {

class NoiseLayer : public AnimationLayer {
public:
    // A seed of 0 takes one from the run seed. A previous noise layer's generator and offset are
    // continued instead; also the copy for Clone.
    explicit NoiseLayer(const Layer* previous, uint32_t seed = 0);

    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;
    bool IsEndless() const override { return true; }

    float GetU() const { return u_; }
    float GetV() const { return v_; }

private:
    LayerRandom random_;
    float u_ = 0.0f;
    float v_ = 0.0f;
};

}  // namespace rinto
