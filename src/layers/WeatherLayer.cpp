/*
 * Picks the particle class for a weather kind and runs the simulation and drawing that the kinds
 * share. Once Populate has set the size of the list, Update moves the particles and makes those
 * that have left again in place, so the count stays fixed, and Render gathers their sprites into
 * one batch. Start values, movement and sprites come from the subclass through three virtual
 * methods.
 */
#include "layers/WeatherLayer.h"

#include <algorithm>
#include <cmath>

#include "graphics/TXA4.h"
#include "layers/HotaruLayer.h"
#include "layers/RainLayer.h"
#include "layers/SakuraLayer.h"
#include "layers/SnowLayer.h"

namespace rinto {

std::unique_ptr<WeatherLayer> WeatherLayer::Create(int kind, int intensity, const Layer* previous,
                                                   uint32_t seed) {
    switch (kind) {
        case KIND_RAIN:
            return std::make_unique<RainLayer>(intensity, previous, seed);
        case KIND_SNOW:
            return std::make_unique<SnowLayer>(intensity, previous, seed);
        case KIND_SAKURA:
            return std::make_unique<SakuraLayer>(intensity, previous, seed);
        case KIND_HOTARU:
            return std::make_unique<HotaruLayer>(intensity, previous, seed);
        default:
            return nullptr;
    }
}

int WeatherLayer::ClampIntensity(int intensity) {
    return std::clamp(intensity, 0, kIntensityCount - 1);
}

WeatherLayer::WeatherLayer(int intensity, const Layer* previous, uint32_t seed)
    : Layer(previous), intensity_(ClampIntensity(intensity)), random_(seed) {}

// The batch is not copied, since Render clears and refills it before each draw.
WeatherLayer::WeatherLayer(const WeatherLayer* source)
    : Layer(source),
      intensity_(source->intensity_),
      random_(source->random_),
      particles_(source->particles_) {}

void WeatherLayer::Populate(int count) {
    particles_.resize(size_t(std::max(count, 0)));
    for (Particle& particle : particles_) InitParticle(particle, false);
}

void WeatherLayer::InitMotion(Particle& particle, const Motion& motion, float velocityScale) {
    // Spread(s) lies in [-8 s, 8 s), so a base of 5 and a spread of 0.25 give 3 up to 7 before
    // scaling. Each Spread uses up one random value, so reordering these lines changes the weather
    // of a seed.
    particle.vx = velocityScale * (Spread(motion.vxSpread) + motion.vxBase);
    particle.vy = velocityScale * (Spread(motion.vySpread) + motion.vyBase);
    particle.ax = Spread(motion.axSpread);
    particle.ay = Spread(motion.aySpread);
}

void WeatherLayer::Move(Particle& particle, float frames) {
    // The velocity changes before the position: with vx 1, ax 0.5 and 2 frames, x moves by 4, not
    // by 2.
    particle.vx += particle.ax * frames;
    particle.x += particle.vx * frames;
    particle.y += particle.vy * frames;
}

float WeatherLayer::AddTurns(float angle, float delta) {
    // fmod keeps the sign: 65000 + 1000 becomes 464, while -100 stays -100. A sum that is not
    // finite restarts at 0 instead of spoiling the later angles.
    const float sum = std::fmod(angle + delta, 65536.0f);
    return std::isfinite(sum) ? sum : 0.0f;
}

Matrix WeatherLayer::SwayTransform(const Particle& particle, float scale, float rotation) {
    const float x = particle.x + particle.swaySize * std::sin(particle.swayAngle * kAngleToRadians);
    // The matrices apply from left to right: scale, then turn about the particle's own origin,
    // then move into place.
    Matrix m = Matrix::Scaling(scale, scale, 1.0f);
    if (rotation != 0.0f) m = m.Mul(Matrix::RotationZ(rotation));
    return m.Mul(Matrix::Translation(x, particle.y, 0.0f));
}

void WeatherLayer::Update(float frames) {
    Layer::Update(frames);
    for (Particle& particle : particles_) {
        if (!MoveParticle(particle, frames)) InitParticle(particle, true);
    }
}

void WeatherLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (opaquePass || !IsVisible() || particles_.empty()) return;
    BeginMask(order, true, Clip(GetClipRect()));
    const Matrix base = Matrix::Translation(-480.0f, -272.0f, 0.0f).Mul(GetWVP(UpdateRenderParam(parent)));
    batch_.Clear();
    AddSprites(batch_);
    batch_.Draw(SpriteBatch::FindTexture(g_effectTex.get(), "sakura"), base, GetColor(), GetBlend(),
                GetFilter(), GetFilterParam());
    EndMask();
}

}  // namespace rinto
