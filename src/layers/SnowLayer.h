// Snow: round flakes drifting down and swaying from side to side.
// GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "layers/WeatherLayer.h"

namespace rinto {

class SnowLayer : public WeatherLayer {
public:
    // A seed of 0 takes one from the run seed.
    SnowLayer(int intensity, const Layer* previous, uint32_t seed = 0);
    explicit SnowLayer(const SnowLayer* source);

    std::unique_ptr<Layer> Clone() const override;

protected:
    void InitParticle(Particle& particle, bool respawn) override;
    bool MoveParticle(Particle& particle, float frames) const override;
    void AddSprites(SpriteBatch& batch) const override;
};

}  // namespace rinto
