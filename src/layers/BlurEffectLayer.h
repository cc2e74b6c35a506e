// A Gaussian blur of everything behind it (layer type 5), of strength PROP_BLUR. The layers
// behind are drawn at half the frame's resolution and blurred there, across and then down; each
// pass is four taps that use linear filtering to read two texels at once. Render draws the result
// into the group's target in the layer's colour. GL thread only.
#pragma once

#include <memory>

#include "app/FrameBuffer.h"
#include "graphics/DepthStencil.h"
#include "graphics/RenderTexture.h"
#include "layers/EffectLayer.h"

namespace rinto {

class BlurEffectLayer : public EffectLayer {
public:
    // The half-size targets, shared by a blur, its clones and the blurs that replace it: every
    // group draws an effect right after preparing it, so one set serves them all.
    struct SharedWork {
        // ceil(frame width / 2) x ceil(frame height / 2).
        SharedWork(unsigned width, unsigned height);

        FrameBuffer framebuffer;
        RenderTexture source;   // the layers behind, at half resolution; then the result
        RenderTexture blurred;  // after the first pass
        DepthStencil depthStencil;
        bool prepared = false;
    };

    // Takes over the weights and the work targets of a previous blur; also the copy for Clone.
    explicit BlurEffectLayer(const Layer* previous);

    void PrepareTexture(const RenderParam& param, const std::vector<Layer*>& behind) override;
    // Only in the opaque pass, after PrepareTexture.
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    // Weights of the taps for the current PROP_BLUR: sigma = truncated PROP_BLUR / 1000 (0.001
    // below 1), w0 at half a texel and w1 at one and a half, 2 (w0 + w1) = 1. In the ratio form
    // r = exp(-1 / sigma^2) that cannot underflow to 0 / 0 at small sigma.
    void UpdateWeights();
    // w0, w1, 0, 0.
    const float* GetWeights() const { return weights_; }
    const SharedWork* GetWork() const { return work_.get(); }

private:
    // Pass 0 reads `source` and blurs across, pass 1 reads `blurred` and blurs down.
    void RenderPass(int pass) const;
    // `source` over the whole bound target with the current program's uniforms, opaque.
    static void DrawQuad(const RenderTexture& source, Shaders::SHADER shader);

    std::shared_ptr<SharedWork> work_;
    float weights_[4] = {0.5f, 0.0f, 0.0f, 0.0f};
};

}  // namespace rinto
