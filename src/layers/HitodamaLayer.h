// A floating will-o'-wisp: four frames "hitodama_00" ... "hitodama_03" of the effect atlas in a
// 28-frame loop, each cross-faded into the next, on a 256 x 256 quad at the layer's position.
// Endless. GL thread only.
#pragma once

#include <memory>

#include "layers/AnimationLayer.h"

namespace rinto {

class HitodamaLayer : public AnimationLayer {
public:
    static constexpr int kFrames = 4;
    static constexpr float kFrameLength = 7.0f;

    // Continues the loop of a previous wisp; also the copy for Clone.
    explicit HitodamaLayer(const Layer* previous);

    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;
    bool IsEndless() const override { return true; }

    // Frame shown (0 ... 3), the frame faded into and the weight of that second frame.
    void GetFrames(int* first, int* second, float* weight) const;
    float GetTime() const { return time_; }

private:
    float time_ = 0.0f;
};

}  // namespace rinto
