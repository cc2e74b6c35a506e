// The four little super-deformed character animations of the small-character atlas (g_sdTex),
// each a table of (frames, sprite) entries ended by an entry without a sprite that either loops
// to the first frame (endless) or stops on the last frame (done, the frame held). GL thread only.
#pragma once

#include <memory>

#include "layers/AnimationLayer.h"

namespace rinto {

class SDLayer : public AnimationLayer {
public:
    static constexpr int kAnimationCount = 4;

    struct Frame {
        // For the end entry (no sprite): non-zero loops, zero stops on the last frame.
        int frames;
        const char* sprite;
    };
    static const Frame _anime1[];
    static const Frame _anime2[];
    static const Frame _anime3[];
    static const Frame _anime4[];
    static const Frame* const _anmtbl[kAnimationCount];

    // True for the animations that loop; false for the others and numbers outside 0 ... 3.
    static bool IsLooping(int animation);

    // `animation` outside 0 ... 3 counts as 0. Continues a previous SD layer of the same
    // animation.
    SDLayer(int animation, const Layer* previous);
    explicit SDLayer(const SDLayer* source);

    // Skipping finishes a one-shot animation like SetDone.
    void Skip() override;
    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;
    // A one-shot animation jumps to its last frame and holds it.
    void SetDone() override;
    bool IsDone() const override { return done_; }
    bool IsEndless() const override { return IsLooping(animation_); }

    int GetAnimation() const { return animation_; }
    int GetFrameIndex() const { return frame_; }
    float GetFrameTime() const { return time_; }
    // The sprite of the current frame.
    const char* GetSpriteName() const;

private:
    int animation_ = 0;
    int frame_ = 0;
    float time_ = 0.0f;
    bool done_ = false;
};

}  // namespace rinto
