/*
 * Plays a short run of full-screen frames, deriving everything from one elapsed time. Update adds
 * to that time until the form's length is reached, GetFrames turns it into two neighbouring frames
 * and a weight, and Render draws their mix until the slash is done.
 */
#include "layers/SlashLayer.h"

#include <algorithm>
#include <cmath>

namespace rinto {
namespace {

const char* const kPrefixes[SlashLayer::kFormCount] = {"sword_v", "sword_h", "sword_s"};

}  // namespace

// At 5 time units a frame, the forms last 25, 25 and 15 units.
const int SlashLayer::_forms[kFormCount] = {5, 5, 3};

SlashLayer::SlashLayer(int form, const Layer* previous)
    : AnimationLayer(previous), form_(form >= 0 && form < kFormCount ? form : 0) {
    // The cast gives null for a null or different layer, so the slash then starts at zero. A
    // finished slash of the same form stays finished.
    auto* slash = dynamic_cast<const SlashLayer*>(previous);
    if (slash != nullptr && slash->form_ == form_) {
        time_ = slash->time_;
        done_ = slash->done_;
    }
}

SlashLayer::SlashLayer(const SlashLayer* source) : SlashLayer(source->form_, source) {}

std::unique_ptr<Layer> SlashLayer::Clone() const {
    return std::make_unique<SlashLayer>(this);
}

void SlashLayer::Skip() {
    AnimationLayer::Skip();
    done_ = true;
}

void SlashLayer::Update(float frames) {
    AnimationLayer::Update(frames);
    if (done_) return;
    time_ += frames;
    if (time_ >= float(_forms[form_]) * kFrameLength) done_ = true;
}

void SlashLayer::GetFrames(int* first, int* second, float* weight) const {
    // At time 12 the frames are 2 and 3 with weight 2 / 5 = 0.4. In the last frame both indices
    // are equal, so it fades into itself.
    const int last = _forms[form_] - 1;
    *first = std::clamp(int(std::floor(time_ / kFrameLength)), 0, last);
    *second = std::min(*first + 1, last);
    *weight = std::fmod(time_, kFrameLength) / kFrameLength;
}

void SlashLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (done_) return;
    Matrix wvp;
    if (!BeginDraw(parent, order, opaquePass, false, &wvp)) return;
    int first = 0;
    int second = 0;
    float weight = 0.0f;
    GetFrames(&first, &second, &weight);
    DrawCrossFade(kPrefixes[form_], first, second, weight, wvp, -480.0f, -272.0f, 480.0f, 272.0f);
    EndMask();
}

}  // namespace rinto
