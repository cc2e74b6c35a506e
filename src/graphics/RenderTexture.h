// A BGRA colour texture that can be drawn into (frame, layer-group targets, wipe snapshots,
// thumbnails). Linear filtering, clamped to the edge. GL thread only.
#pragma once

#include <memory>

namespace rinto {

class RenderTexture {
public:
    // Contents are undefined until drawn or cleared. The 2D binding of the active unit is kept.
    RenderTexture(unsigned width, unsigned height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;
    RenderTexture(RenderTexture&& other) noexcept;
    RenderTexture& operator=(RenderTexture&& other) noexcept;

    // A new texture of the same size with a copy of the contents. Bindings, viewport and the
    // blend, cull, depth and stencil switches are restored; the current program and the stored
    // WVP of Shaders are not, so the caller sets its own again before drawing.
    std::unique_ptr<RenderTexture> Clone() const;
    // Fills the whole texture with 0xAARRGGBB; the bound framebuffer and clear colour are kept.
    void ClearBits(unsigned argb);

    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }
    // GL texture name; 0 only after being moved from.
    unsigned GetTexture() const { return texture_; }

private:
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned texture_ = 0;
};

}  // namespace rinto
