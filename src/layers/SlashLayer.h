// A sword slash over the whole screen: the frames "sword_v00"..., "sword_h00"... or
// "sword_s00"... of the effect atlas, five frames each cross-faded into the next, then done and
// drawing nothing. GL thread only.
#pragma once

#include <memory>

#include "layers/AnimationLayer.h"

namespace rinto {

class SlashLayer : public AnimationLayer {
public:
    static constexpr int kFormCount = 3;
    static constexpr float kFrameLength = 5.0f;
    // Frame counts of the forms 0 (vertical), 1 (horizontal), 2 (diagonal).
    static const int _forms[kFormCount];

    // `form` outside 0 ... 2 counts as 0. Continues a previous slash of the same form.
    SlashLayer(int form, const Layer* previous);
    explicit SlashLayer(const SlashLayer* source);

    void Skip() override;
    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;
    void SetDone() override { done_ = true; }
    bool IsDone() const override { return done_; }
    bool IsEndless() const override { return false; }

    int GetForm() const { return form_; }
    float GetTime() const { return time_; }
    // Frame shown, the frame faded into (the last repeats) and the weight of that second frame.
    void GetFrames(int* first, int* second, float* weight) const;

private:
    int form_ = 0;
    float time_ = 0.0f;
    bool done_ = false;
};

}  // namespace rinto
