// A GLES 2.0 context without a visible window, for tests, benchmarks and the content tools.
// Headless machines use SDL's offscreen video driver (EGL on Mesa's software rasteriser).
#pragma once

#include <memory>
#include <string>

namespace host {

class OffscreenContext {
public:
    // Creates the context and makes it current on the calling thread; null with `error` set when
    // no context can be had. The default framebuffer has RGBA8, 24-bit depth and 8-bit stencil.
    // One context per process at a time: it owns SDL's video subsystem while it lives.
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool MakeCurrent();
    void SwapBuffers();

private:
    OffscreenContext() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace host
