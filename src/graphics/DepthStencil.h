// Depth and stencil renderbuffers to go with a RenderTexture of the same size. GL thread only.
#pragma once

namespace rinto {

class DepthStencil {
public:
    enum LAYOUT {
        // One packed depth-24/stencil-8 buffer when the bound framebuffer reports 24 depth bits
        // or more and the context offers a packed format (PackedFormatFor), else
        // LAYOUT_SEPARATE.
        LAYOUT_AUTO,
        // What a context with fewer depth bits gets: 16-bit depth and a separate 8-bit stencil
        // buffer, or one packed buffer where the driver cannot put the two in one framebuffer.
        LAYOUT_SEPARATE,
    };

    // The bound renderbuffer is kept.
    DepthStencil(unsigned width, unsigned height, LAYOUT layout = LAYOUT_AUTO);
    ~DepthStencil();
    DepthStencil(const DepthStencil&) = delete;
    DepthStencil& operator=(const DepthStencil&) = delete;
    DepthStencil(DepthStencil&& other) noexcept;
    DepthStencil& operator=(DepthStencil&& other) noexcept;

    // Attaches both buffers to the bound framebuffer (WebGL's packed buffer at its one
    // depth-stencil attachment point).
    void Attach() const;

    // The packed renderbuffer format a context offers, from its GL_VERSION and GL_EXTENSIONS
    // (either may be null): WebGL's DEPTH_STENCIL, GLES 2's GL_DEPTH24_STENCIL8_OES with
    // GL_OES_packed_depth_stencil, or 0 for none.
    static unsigned PackedFormatFor(const char* version, const char* extensions);

    // Renderbuffer names; equal when packed.
    unsigned GetDepthBuffer() const { return depth_; }
    unsigned GetStencilBuffer() const { return stencil_; }
    bool IsPacked() const { return depth_ == stencil_; }
    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }

private:
    void MakePacked(unsigned format);
    void Release();

    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned depth_ = 0;
    unsigned stencil_ = 0;
    unsigned packedFormat_ = 0;  // 0 when the two buffers are separate
};

}  // namespace rinto
