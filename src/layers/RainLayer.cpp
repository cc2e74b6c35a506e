/*
 * Supplies the rain-specific part of a weather layer: how a drop starts, when it has left the area
 * and which quad shows it. The intensity picks one column of the tables above all three steps,
 * trading number for speed and size.
 */
#include "layers/RainLayer.h"

#include <cmath>

namespace rinto {
namespace {

const int kCount[WeatherLayer::kIntensityCount] = {60, 20, 12};
const float kSpeedBase[WeatherLayer::kIntensityCount] = {20.8f, 24.6f, 30.0f};
const float kSpeedSpread[WeatherLayer::kIntensityCount] = {0.2f, 0.3f, 0.5f};
const float kScale[WeatherLayer::kIntensityCount] = {1.0f, 1.5f, 2.0f};

}  // namespace

RainLayer::RainLayer(int intensity, const Layer* previous, uint32_t seed)
    : WeatherLayer(intensity, previous, seed) {
    // Called from this body because virtual calls made inside WeatherLayer's constructor would not
    // yet reach the overrides of this class.
    Populate(kCount[intensity_]);
}

RainLayer::RainLayer(const RainLayer* source) : WeatherLayer(source) {}

std::unique_ptr<Layer> RainLayer::Clone() const {
    return std::make_unique<RainLayer>(this);
}

void RainLayer::InitParticle(Particle& p, bool respawn) {
    p = Particle();
    p.variant = RandomInteger(0, 1) + 2 * intensity_;
    p.x = 1280.0f * Random() - 160.0f;
    // The first fill spreads drops over the height that MoveParticle accepts, -320 to 864 for
    // random values from 0 to 1; a respawned drop starts at the top edge.
    p.y = respawn ? -320.0f : 1184.0f * Random() - 320.0f;
    // For random values from 0 to 1, intensity 0 gives (20.8 ± 1.6) x 2, or 38.4 to 44.8. The sine
    // and cosine below split twice that, so the angle changes the direction but not the speed.
    const float speed =
        ((16.0f * Random() - 8.0f) * kSpeedSpread[intensity_] + kSpeedBase[intensity_]) * 2.0f;
    const float angle = 200.0f * Random() * kAngleToRadians;
    p.vx = 2.0f * speed * std::sin(angle);
    p.vy = 2.0f * speed * std::cos(angle);
    p.rotation = std::sin(angle);
}

bool RainLayer::MoveParticle(Particle& p, float frames) const {
    Move(p, frames);
    // The lower bound is inclusive, so a drop placed at exactly -320 counts as inside.
    return p.y >= -320.0f && p.y <= 864.0f;
}

void RainLayer::AddSprites(SpriteBatch& batch) const {
    const float scale = kScale[intensity_];
    for (const Particle& p : GetParticles()) {
        const Matrix m = Matrix::Scaling(scale, scale, 1.0f)
                             .Mul(Matrix::RotationZ(p.rotation))
                             .Mul(Matrix::Translation(p.x, p.y, 0.0f));
        // The quad is centred on the origin, so it turns about its middle before being moved into
        // place. It samples the last 1/64 of the sheet's width; at intensity 2 it measures 2 x
        // 512.
        batch.Add(m, {-0.5f, -128.0f, 0.5f, 128.0f, 0.984375f, 0.0f, 1.0f, 1.0f}, 1.0f);
    }
}

}  // namespace rinto
