// A layer holding other layers under integer ids. Children are drawn in priority order with the
// two-pass scheme of Layer, optionally into the group's own texture, and the group's colour and
// filter are applied to the result. GL thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/FrameBuffer.h"
#include "layers/Layer.h"

namespace rinto {

class DepthStencil;
class RenderTexture;

class LayerGroup : public Layer {
public:
    // Cleared layers still shown for `remaining` frames carry this id.
    static constexpr int kClearedId = -1;

    struct LayerInfo {
        int id = 0;
        float remaining = 0.0f;
        std::unique_ptr<Layer> layer;
    };

    // With `offscreen`, PreRender draws the children into the group's texture and Render shows
    // that texture; without, an owner calls PreRender(begin, end, parent) itself.
    LayerGroup(bool offscreen, const Layer* source);
    // A copy with a clone of every child under its id and remaining time; no texture. Offscreen
    // as the source, or offscreen when there is none.
    explicit LayerGroup(const LayerGroup* source);
    ~LayerGroup() override;

    void Skip() override;
    void Update(float frames) override;
    void PreRender(const RenderParam& parent) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    std::unique_ptr<Layer> Clone() const override;

    // Inserts, replaces (destroying the old layer) or, with a null layer, erases. Ids are 0 or
    // more.
    void SetLayer(int id, std::unique_ptr<Layer>&& layer);
    Layer* GetLayer(int id);
    const Layer* GetLayer(int id) const;
    // The layer stays visible for `delay` frames under no id (destroyed at once for 0 or less);
    // a new layer may take the id meanwhile.
    void ClearLayer(int id, float delay);
    // Replaces this group's cleared layers with clones of `other`'s.
    void CopyClearedLayers(const LayerGroup* other);
    void Clear();

    // Lower bound by id.
    static std::vector<LayerInfo>::iterator FindLayer(std::vector<LayerInfo>& items, int id);
    static std::vector<LayerInfo>::const_iterator FindLayer(const std::vector<LayerInfo>& items, int id);
    const std::vector<LayerInfo>& GetItems() const { return items_; }
    // Back to front: descending priority, then ascending sub-Z, then id order.
    std::vector<Layer*> GetSortedLayers() const;
    bool IsOffscreen() const { return offscreen_; }

    // The group's texture at the frame size, made (opaque black) when missing.
    RenderTexture* GetTexture();
    void BeginScene();
    void EndScene();
    // The draw list: every effect layer first renders the layers behind it into its texture,
    // and only the last effect and what is in front of it remain.
    std::vector<Layer*> ApplyEffects(const RenderParam& param, const std::vector<Layer*>& sorted);
    void PreRender(const std::function<void()>& begin, const std::function<void()>& end,
                   const RenderParam& parent);

private:
    void RemoveCleared(bool all);

    std::vector<LayerInfo> items_;
    bool offscreen_ = false;
    std::unique_ptr<RenderTexture> texture_;
    std::unique_ptr<DepthStencil> depthStencil_;
    FrameBuffer framebuffer_;
};

}  // namespace rinto
