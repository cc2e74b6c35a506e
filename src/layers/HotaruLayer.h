// Fireflies rising from the bottom, swaying, each glowing for two thirds of its pulse and dark
// for the rest.
// GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "layers/WeatherLayer.h"

namespace rinto {

class HotaruLayer : public WeatherLayer {
public:
    // A seed of 0 takes one from the run seed.
    HotaruLayer(int intensity, const Layer* previous, uint32_t seed = 0);
    explicit HotaruLayer(const HotaruLayer* source);

    std::unique_ptr<Layer> Clone() const override;

protected:
    void InitParticle(Particle& particle, bool respawn) override;
    bool MoveParticle(Particle& particle, float frames) const override;
    void AddSprites(SpriteBatch& batch) const override;
};

}  // namespace rinto
