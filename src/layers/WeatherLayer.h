// Weather over a scene (layer type 7): rain, snow, falling cherry petals or fireflies, each in
// three intensities. A fixed population of particles moves every update by velocity and
// acceleration; one that leaves the area is made again at its edge. Every particle is a sprite
// cut from the sheet "sakura" of the effect atlas (64 x 256 pixels), all drawn in one call.
//
// Particles live in the 960 x 544 target space with (0, 0) at the top left. The random values
// come from the layer's own generator in a fixed order, so the same seed gives the same weather;
// nothing is ever done. GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "layers/Layer.h"
#include "layers/LayerRandom.h"
#include "layers/SpriteBatch.h"

namespace rinto {

class WeatherLayer : public Layer {
public:
    enum KIND {
        KIND_RAIN,
        KIND_SNOW,
        KIND_SAKURA,
        KIND_HOTARU,
        KIND_COUNT,
    };
    static constexpr int kIntensityCount = 3;
    // Angles are kept in 1/65536 turns.
    static constexpr float kAngleToRadians = 9.5873e-5f;

    // One particle; each kind uses the fields it needs.
    struct Particle {
        int variant = 0;  // drawn and kept, not used for drawing
        float x = 0.0f;
        float y = 0.0f;
        float vx = 0.0f;
        float vy = 0.0f;
        float ax = 0.0f;
        float ay = 0.0f;
        float swayAngle = 0.0f;  // 1/65536 turns
        float swaySpeed = 0.0f;  // 1/65536 turns per frame
        float swaySize = 0.0f;
        float rotation = 0.0f;  // radians
        float time = 0.0f;      // petals: within the frame cycle
        int frame = 0;
        float glowPhase = 0.0f;  // fireflies, 1/65536 turns
        float glowSpeed = 0.0f;

        bool operator==(const Particle& other) const = default;
    };

    // Base velocities and the spreads of the random parts of a kind at one intensity.
    struct Motion {
        float vxBase, vyBase, vxSpread, vySpread, axSpread, aySpread;
    };

    // Null for a kind outside 0 ... 3. An intensity outside 0 ... 2 (the scenario's number) is
    // clamped. A seed of 0 takes one from the run seed.
    static std::unique_ptr<WeatherLayer> Create(int kind, int intensity, const Layer* previous,
                                                uint32_t seed = 0);
    static int ClampIntensity(int intensity);

    void Update(float frames) override;
    // Only in the translucent pass, when visible.
    void Render(const RenderParam& parent, int order, bool opaquePass) override;

    int GetIntensity() const { return intensity_; }
    const std::vector<Particle>& GetParticles() const { return particles_; }
    const LayerRandom& GetRandom() const { return random_; }

protected:
    WeatherLayer(int intensity, const Layer* previous, uint32_t seed);
    // Generator, intensity and particles.
    explicit WeatherLayer(const WeatherLayer* source);

    // Fills the population with InitParticle(..., false): spread over the whole area. Called by
    // each kind's constructor, once its override exists.
    void Populate(int count);
    // `respawn`: the particle enters at the edge rather than anywhere.
    virtual void InitParticle(Particle& particle, bool respawn) = 0;
    // Moves one particle; false when it has left the area.
    virtual bool MoveParticle(Particle& particle, float frames) const = 0;
    virtual void AddSprites(SpriteBatch& batch) const = 0;

    // A fresh uniform value in [0, 1).
    float Random() { return random_.Uniform(); }
    int RandomInteger(int lowest, int highest) { return random_.Integer(lowest, highest); }
    // (16 r - 8) x scale.
    float Spread(float scale) { return (16.0f * Random() - 8.0f) * scale; }
    // vx and vy (scaled by `velocityScale`), then ax and ay, in that order.
    void InitMotion(Particle& particle, const Motion& motion, float velocityScale);
    // vx += ax dt, then the position by the velocity.
    static void Move(Particle& particle, float frames);
    // angle + delta in 1/65536 turns, kept within one turn so that hours of play lose no
    // precision.
    static float AddTurns(float angle, float delta);
    // Scaled, turned by `rotation` radians and placed at the particle's swaying position.
    static Matrix SwayTransform(const Particle& particle, float scale, float rotation);

    int intensity_ = 0;

private:
    LayerRandom random_;
    std::vector<Particle> particles_;
    SpriteBatch batch_;
};

}  // namespace rinto
