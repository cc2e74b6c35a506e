// The picture the scenario controls: a front page that is shown, a back page in which the next
// picture is built, and the previous page kept while a wipe runs. Renders the shown page, or the
// wipe between two pages, into its screen texture, with an optional afterimage trail.
// GL thread only.
#pragma once

#include <memory>

#include "app/FrameBuffer.h"
#include "graphics/Wiper.h"
#include "layers/Layer.h"
#include "layers/LayerGroup.h"

namespace rinto {

class DepthStencil;
class RenderTexture;

class ScreenLayer : public Layer {
public:
    // The size of the frame texture (960 x 540 without one).
    ScreenLayer();
    ScreenLayer(unsigned width, unsigned height);
    ~ScreenLayer() override;

    void Skip() override;
    void Update(float frames) override;
    void PreRender(const RenderParam& parent) override;
    void Render(const RenderParam& parent, int order, bool opaquePass) override;
    // The screen layer is never copied.
    std::unique_ptr<Layer> Clone() const override { return nullptr; }

    LayerGroup* GetFrontLayer() { return front_.get(); }
    LayerGroup* GetBackLayer() { return back_.get(); }
    LayerGroup* GetPreviousLayer() { return previous_.get(); }
    RenderTexture* GetTexture() { return texture_.get(); }

    // Drops the running wiper and takes `wiper` (null: the pages flip at once). The pages
    // rotate: the back page is shown, the front one becomes the previous page of the wipe, and
    // the former previous page, cleared and with the new front's properties, is the new back.
    void SetWiper(std::unique_ptr<Wiper>&& wiper);
    Wiper* GetWiper() { return wiper_.get(); }
    void ClearWiper() { wiper_.reset(); }
    // Drops the wiper and clears all three pages.
    void Clear();

    void BeginScene(RenderTexture* target);
    void EndScene();
    // The afterimage of the last frame over the bound target.
    void DrawBlur();

    bool HasWipeTextures() const { return wipeTextures_[0] != nullptr; }
    bool HasAfterimage() const { return afterimage_ != nullptr; }
    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }

private:
    void Initialize(unsigned width, unsigned height);
    void ClearDepthStencil();

    unsigned width_ = 0;
    unsigned height_ = 0;
    std::unique_ptr<LayerGroup> previous_;
    std::unique_ptr<LayerGroup> front_;
    std::unique_ptr<LayerGroup> back_;
    std::unique_ptr<Wiper> wiper_;
    std::unique_ptr<RenderTexture> texture_;
    std::unique_ptr<RenderTexture> wipeTextures_[2];
    std::unique_ptr<RenderTexture> afterimage_;
    std::unique_ptr<DepthStencil> depthStencil_;
    std::unique_ptr<FrameBuffer> framebuffer_;
};

}  // namespace rinto
