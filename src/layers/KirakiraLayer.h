// Rising sparkles: 40 sparkles of the sprite "kirakira", one born every 2 frames along a
// zigzag, each rising, turning and fading in and out over 40 frames, and mirrored left and
// right; done after 120 frames, then drawing nothing. GL thread only.
#pragma once

#include <memory>

#include "layers/AnimationLayer.h"
#include "layers/SpriteBatch.h"

namespace rinto {

class KirakiraLayer : public AnimationLayer {
public:
    static constexpr int kSparkles = 40;
    static constexpr float kLength = 120.0f;

    // Continues a previous sparkle layer; also the copy for Clone.
    explicit KirakiraLayer(const Layer* previous);

    // Skipping finishes the sparkles, as it does a slash.
    void Skip() override;
    void Update(float frames) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;
    void SetDone() override { done_ = true; }
    bool IsDone() const override { return done_; }
    bool IsEndless() const override { return false; }

    float GetTime() const { return time_; }
    // Sprites the next Render draws (two per living sparkle); 0 once done.
    int CountSprites() const;

private:
    void BuildBatch();

    float time_ = 0.0f;
    bool done_ = false;
    SpriteBatch batch_;
};

}  // namespace rinto
