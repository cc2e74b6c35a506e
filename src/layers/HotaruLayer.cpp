/*
 * Fills in the particle hooks of WeatherLayer: InitParticle gives a firefly random sway, pulse and
 * motion, MoveParticle advances it, and AddSprites turns its pulse angle into brightness. The
 * tables are indexed by intensity.
 */
#include "layers/HotaruLayer.h"

#include <algorithm>
#include <cmath>

namespace rinto {
namespace {

const int kCount[WeatherLayer::kIntensityCount] = {60, 20, 10};
const float kSwayFactor[WeatherLayer::kIntensityCount] = {80.0f, 120.0f, 150.0f};
const WeatherLayer::Motion kMotion[WeatherLayer::kIntensityCount] = {
    {0.0f, -0.1f, 0.02f, -0.0025f, 0.0001f, 0.00005f},
    {0.0f, -0.16f, 0.04f, -0.005f, 0.0002f, 0.0001f},
    {0.0f, -0.2f, 0.08f, -0.01f, 0.0004f, 0.0002f},
};
// The glow shares the snow flakes' cells of the sheet.
const float kCellX[WeatherLayer::kIntensityCount] = {0.0f, 16.0f, 32.0f};
constexpr float kCellY = 240.0f;
const float kScale[WeatherLayer::kIntensityCount] = {1.0f, 1.5f, 2.0f};

}  // namespace

HotaruLayer::HotaruLayer(int intensity, const Layer* previous, uint32_t seed)
    : WeatherLayer(intensity, previous, seed) {
    Populate(kCount[intensity_]);
}

HotaruLayer::HotaruLayer(const HotaruLayer* source) : WeatherLayer(source) {}

std::unique_ptr<Layer> HotaruLayer::Clone() const {
    return std::make_unique<HotaruLayer>(this);
}

void HotaruLayer::InitParticle(Particle& p, bool respawn) {
    p = Particle();
    p.variant = RandomInteger(0, 1) + 2 * intensity_;
    p.swayAngle = 65536.0f * Random();
    p.swaySpeed = 20.0f * Random() + 70.0f;
    // At intensity 0 this gives 80 * (10 ... 13) / 16, a sway of 50 to 65.
    p.swaySize = kSwayFactor[intensity_] * (3.0f * Random() + 10.0f) * 0.0625f;
    p.glowPhase = 65536.0f * Random();
    p.glowSpeed = 120.0f * Random() + 80.0f;
    p.x = 1280.0f * Random() - 160.0f;
    // They enter from the bottom.
    p.y = respawn ? 608.0f : 672.0f * Random() - 64.0f;
    InitMotion(p, kMotion[intensity_], 2.0f);
}

bool HotaruLayer::MoveParticle(Particle& p, float frames) const {
    p.glowPhase = AddTurns(p.glowPhase, p.glowSpeed * frames);
    Move(p, frames);
    // A respawned particle starts at exactly 608, which still counts as inside, so it is not
    // dropped before it has risen.
    if (p.y < -64.0f || p.y > 608.0f) return false;
    p.swayAngle = AddTurns(p.swayAngle, p.swaySpeed * frames);
    return true;
}

void HotaruLayer::AddSprites(SpriteBatch& batch) const {
    // Intensity 1 gives u = 16 / 64 = 0.25 and v = 240 / 256 = 0.9375, so the cell ends at v = 1.
    const float u = kCellX[intensity_] / 64.0f;
    const float v = kCellY / 256.0f;
    for (const Particle& p : GetParticles()) {
        // The value is above 0 while the sine exceeds -0.5, which is 240 of 360 degrees, and the
        // clamp holds it at 1 for the half turn where the sine is not negative.
        const float glow = std::clamp(2.0f * std::sin(p.glowPhase * kAngleToRadians) + 1.0f, 0.0f, 1.0f);
        batch.Add(SwayTransform(p, kScale[intensity_], 0.0f),
                  {-8.0f, -8.0f, 8.0f, 8.0f, u, v, u + 0.25f, v + 0.0625f}, glow);
    }
}

}  // namespace rinto
