// Falling cherry petals, tumbling through the frames of a sheet column and swaying; intensity 2
// has no petals (the layer is empty).
// GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "layers/WeatherLayer.h"

namespace rinto {

class SakuraLayer : public WeatherLayer {
public:
    // A seed of 0 takes one from the run seed.
    SakuraLayer(int intensity, const Layer* previous, uint32_t seed = 0);
    explicit SakuraLayer(const SakuraLayer* source);

    std::unique_ptr<Layer> Clone() const override;

protected:
    void InitParticle(Particle& particle, bool respawn) override;
    bool MoveParticle(Particle& particle, float frames) const override;
    void AddSprites(SpriteBatch& batch) const override;
};

}  // namespace rinto
