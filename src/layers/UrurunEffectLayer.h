// A wavering distortion of everything behind it (layer type 8): the layers behind are drawn into
// the effect's own frame-sized texture, which is then drawn through a 21 x 15 grid of control
// points, each drifting towards a random target that flows down (kind 1: a wave over the whole
// screen) or up the grid. A calm copy through the half-way mesh is drawn opaque, and a sharper
// copy through the fully displaced mesh at 40 % over it. GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/FrameBuffer.h"
#include "base/Point.h"
#include "layers/EffectLayer.h"

namespace rinto {

class DepthStencil;
class RenderTexture;

class UrurunEffectLayer : public EffectLayer {
public:
    static constexpr int kColumns = 21;
    static constexpr int kRows = 15;
    // The grid spans 1280 x 896 units at this spacing, drawn over the 960 x 544 target.
    static constexpr float kSpacing = 64.0f;
    static constexpr float kGridWidth = 1280.0f;
    static constexpr float kGridHeight = 896.0f;
    static constexpr float kSecondMeshAlpha = 0.4f;
    static constexpr float kPhaseStart = 112.0f;
    static constexpr float kPhaseCycle = 140.0f;

    // A seed of 0 takes one from the run seed. The targets are drawn here; nothing is taken
    // over from `previous` but its properties.
    UrurunEffectLayer(int kind, const Layer* previous, uint32_t seed = 0);
    // The same grid, targets and phase; no texture (the clone draws its own).
    explicit UrurunEffectLayer(const UrurunEffectLayer* source);
    ~UrurunEffectLayer() override;

    void Update(float frames) override;
    void PrepareTexture(const RenderParam& param, const std::vector<Layer*>& behind) override;
    // Only in the opaque pass, after PrepareTexture: two draw calls, one per mesh.
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    int GetKind() const { return kind_; }
    float GetPhase() const { return phase_; }
    // How far point (column, row) has moved from its grid position.
    Point GetDisplacement(int column, int row) const { return displacement_[row * kColumns + column]; }
    // The target point (column, row) moves towards at the current phase.
    Point GetTarget(int column, int row) const;

private:
    // Corners of the cells at `share` of the displacement (0.5 the half-way mesh), the outer
    // edge pinned, drawn as one indexed call.
    void DrawMesh(float share) const;

    int kind_ = 0;
    float phase_ = kPhaseStart;
    Point displacement_[kColumns * kRows];
    // Per column the targets of the rows, stored twice so a window shifted by up to 14 rows is
    // read without wrapping.
    Point targets_[kColumns][2 * kRows];
    std::unique_ptr<RenderTexture> texture_;
    std::unique_ptr<DepthStencil> depthStencil_;
    FrameBuffer framebuffer_;
    bool prepared_ = false;
};

}  // namespace rinto
