// Rain: thin streaks (the sheet's last column) falling fast, slightly slanted; fewer and larger
// drops at higher intensities.
// GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "layers/WeatherLayer.h"

namespace rinto {

class RainLayer : public WeatherLayer {
public:
    // A seed of 0 takes one from the run seed.
    RainLayer(int intensity, const Layer* previous, uint32_t seed = 0);
    explicit RainLayer(const RainLayer* source);

    std::unique_ptr<Layer> Clone() const override;

protected:
    void InitParticle(Particle& particle, bool respawn) override;
    bool MoveParticle(Particle& particle, float frames) const override;
    void AddSprites(SpriteBatch& batch) const override;
};

}  // namespace rinto
