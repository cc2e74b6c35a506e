/*
 * Keeps a fixed set of petals in motion and turns them into quads of one sprite sheet. The
 * constructor fills the set, InitParticle gives a petal its random start, MoveParticle advances
 * it, and AddSprites converts the current state into sheet cells without changing it. The member
 * intensity_ indexes every table, so all of them need an entry for each intensity.
 */
#include "layers/SakuraLayer.h"

#include <cmath>

namespace rinto {
namespace {

// Intensity 2 has no petals; its entries only keep the tables whole.
const int kCount[WeatherLayer::kIntensityCount] = {14, 6, 0};
const int kVariantLowest[WeatherLayer::kIntensityCount] = {0, 6, 0};
const int kVariantHighest[WeatherLayer::kIntensityCount] = {2, 8, 0};
constexpr float kFrameLength = 6.0f;
const int kFrameCount[WeatherLayer::kIntensityCount] = {15, 10, 1};
const float kSwayFactor[WeatherLayer::kIntensityCount] = {1.0f, 1.8f, 1.0f};
const float kColumnX[WeatherLayer::kIntensityCount] = {0.0f, 16.0f, 0.0f};
const float kScale[WeatherLayer::kIntensityCount] = {1.0f, 1.5f, 2.0f};
const WeatherLayer::Motion kMotion[WeatherLayer::kIntensityCount] = {
    {-0.4f, 0.8f, 0.005f, 0.025f, 0.0001f, 0.00005f},
    {-0.8f, 1.6f, 0.01f, 0.05f, 0.0002f, 0.0001f},
    {-2.0f, 4.0f, 0.02f, 0.1f, 0.0004f, 0.0002f},
};

// Length of one tumbling loop in frames: 6 * 15 = 90 for intensity 0 and 6 * 10 = 60 for intensity
// 1. It must stay above zero because it is the divisor of fmod.
float Cycle(int intensity) {
    return kFrameLength * float(kFrameCount[intensity]);
}

}  // namespace

SakuraLayer::SakuraLayer(int intensity, const Layer* previous, uint32_t seed)
    : WeatherLayer(intensity, previous, seed) {
    // Called from this constructor's body because a virtual call made in the base constructor
    // would not reach the overrides of this class.
    Populate(kCount[intensity_]);
}

SakuraLayer::SakuraLayer(const SakuraLayer* source) : WeatherLayer(source) {}

std::unique_ptr<Layer> SakuraLayer::Clone() const {
    return std::make_unique<SakuraLayer>(this);
}

void SakuraLayer::InitParticle(Particle& p, bool respawn) {
    p = Particle();
    p.variant = RandomInteger(kVariantLowest[intensity_], kVariantHighest[intensity_]);
    p.time = std::fmod(31.0f * Random(), Cycle(intensity_));
    p.frame = int(std::floor(p.time / kFrameLength));
    p.swayAngle = 65536.0f * Random();
    p.swaySpeed = 30.0f * Random() + 120.0f;
    p.swaySize = kSwayFactor[intensity_] * (0.9f * Random() + 1.0f);
    p.x = 1200.0f * Random();
    p.y = respawn ? -64.0f : 672.0f * Random() - 64.0f;
    InitMotion(p, kMotion[intensity_], 2.0f);
    p.rotation = std::sin(float(RandomInteger(0, 65536)) * kAngleToRadians);
}

bool SakuraLayer::MoveParticle(Particle& p, float frames) const {
    const float cycle = Cycle(intensity_);
    p.time = std::fmod(p.time + frames, cycle);
    // fmod keeps the sign of its first argument, so a negative step could leave a negative time
    // and hence a negative frame.
    if (p.time < 0.0f) p.time += cycle;
    p.frame = int(std::floor(p.time / kFrameLength));
    Move(p, frames);
    if (p.y < -10000.0f || p.y > 608.0f) return false;
    p.swayAngle = AddTurns(p.swayAngle, p.swaySpeed * frames);
    return true;
}

void SakuraLayer::AddSprites(SpriteBatch& batch) const {
    const float u = kColumnX[intensity_] / 64.0f;
    for (const Particle& p : GetParticles()) {
        // Cells are 16 pixels high in a sheet of 256, so frame 3 starts at v = 48 / 256 = 0.1875.
        const float v = 16.0f * float(p.frame) / 256.0f;
        batch.Add(SwayTransform(p, kScale[intensity_], p.rotation),
                  {-8.0f, -8.0f, 8.0f, 8.0f, u, v, u + 0.25f, v + 0.0625f}, 1.0f);
    }
}

}  // namespace rinto
