/*
 * Keeps one clock that wraps over the whole loop: Update advances it, GetFrames derives two
 * neighbouring frames and their mix from it, and Render draws that mix.
 */
#include "layers/HitodamaLayer.h"

#include <cmath>

namespace rinto {

HitodamaLayer::HitodamaLayer(const Layer* previous) : AnimationLayer(previous) {
    if (auto* wisp = dynamic_cast<const HitodamaLayer*>(previous)) time_ = wisp->time_;
}

std::unique_ptr<Layer> HitodamaLayer::Clone() const {
    return std::make_unique<HitodamaLayer>(this);
}

void HitodamaLayer::Update(float frames) {
    AnimationLayer::Update(frames);
    const float cycle = kFrames * kFrameLength;
    time_ = std::fmod(time_ + frames, cycle);
    // fmod keeps the sign of its argument, so a negative step would otherwise give GetFrames a
    // negative frame.
    if (time_ < 0.0f) time_ += cycle;
}

// At time 24.5 the first frame is 3, the second wraps to 0 and the weight is 3.5 / 7 = 0.5.
void HitodamaLayer::GetFrames(int* first, int* second, float* weight) const {
    *first = int(std::floor(time_ / kFrameLength)) % kFrames;
    *second = (*first + 1) % kFrames;
    *weight = std::fmod(time_, kFrameLength) / kFrameLength;
}

void HitodamaLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    Matrix wvp;
    if (!BeginDraw(parent, order, opaquePass, false, &wvp)) return;
    int first = 0;
    int second = 0;
    float weight = 0.0f;
    GetFrames(&first, &second, &weight);
    DrawCrossFade("hitodama_", first, second, weight, wvp, -128.0f, -128.0f, 128.0f, 128.0f);
    EndMask();
}

}  // namespace rinto
