/*
 * Moves a fixed number of flakes and draws them all from one sheet cell per intensity. The
 * constructor fills the set through Populate, InitParticle sets a random start, MoveParticle
 * advances position and sway, and AddSprites builds the quads. Higher intensities mean fewer but
 * larger and faster flakes.
 */
#include "layers/SnowLayer.h"

namespace rinto {
namespace {

const int kCount[WeatherLayer::kIntensityCount] = {100, 20, 8};
const float kSwayFactor[WeatherLayer::kIntensityCount] = {10.0f, 24.0f, 60.0f};
const WeatherLayer::Motion kMotion[WeatherLayer::kIntensityCount] = {
    {0.0f, 0.8f, 0.02f, 0.025f, 0.0001f, 0.00005f},
    {0.0f, 1.6f, 0.04f, 0.05f, 0.0002f, 0.0001f},
    {0.0f, 3.4f, 0.08f, 0.1f, 0.0004f, 0.0002f},
};
// Sheet cells in pixels of the 64 x 256 sheet.
const float kCellX[WeatherLayer::kIntensityCount] = {0.0f, 16.0f, 32.0f};
constexpr float kCellY = 240.0f;
const float kScale[WeatherLayer::kIntensityCount] = {1.0f, 1.5f, 2.0f};

}  // namespace

SnowLayer::SnowLayer(int intensity, const Layer* previous, uint32_t seed)
    : WeatherLayer(intensity, previous, seed) {
    Populate(kCount[intensity_]);
}

SnowLayer::SnowLayer(const SnowLayer* source) : WeatherLayer(source) {}

std::unique_ptr<Layer> SnowLayer::Clone() const {
    return std::make_unique<SnowLayer>(this);
}

void SnowLayer::InitParticle(Particle& p, bool respawn) {
    p = Particle();
    p.variant = RandomInteger(0, 1) + 2 * intensity_;
    p.swayAngle = 65536.0f * Random();
    p.swaySpeed = 30.0f * Random() + 140.0f;
    // With Random() in 0 ... 1 this gives 6.25 to 11.875 for intensity 0 and 37.5 to 71.25 for
    // intensity 2.
    p.swaySize = kSwayFactor[intensity_] * (9.0f * Random() + 10.0f) * 0.0625f;
    // The range -160 to 1120 reaches past both sides of the 960-wide screen, so sideways movement
    // does not bare the edges.
    p.x = 1280.0f * Random() - 160.0f;
    p.y = respawn ? -64.0f : 672.0f * Random() - 64.0f;
    InitMotion(p, kMotion[intensity_], 1.0f);
}

bool SnowLayer::MoveParticle(Particle& p, float frames) const {
    Move(p, frames);
    // A new flake starts exactly on the upper limit, which still counts as inside.
    if (p.y < -64.0f || p.y > 608.0f) return false;
    p.swayAngle = AddTurns(p.swayAngle, p.swaySpeed * frames);
    return true;
}

void SnowLayer::AddSprites(SpriteBatch& batch) const {
    const float u = kCellX[intensity_] / 64.0f;
    // 240 / 256 = 0.9375, and the added 0.0625 ends at 1, the bottom row of the sheet.
    const float v = kCellY / 256.0f;
    for (const Particle& p : GetParticles()) {
        batch.Add(SwayTransform(p, kScale[intensity_], 0.0f),
                  {-8.0f, -8.0f, 8.0f, 8.0f, u, v, u + 0.25f, v + 0.0625f}, 1.0f);
    }
}

}  // namespace rinto
