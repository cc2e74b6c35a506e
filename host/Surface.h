// The GL view: a window (hidden when headless) with a GLES 2.0 context, and the mapping of the
// design resolution onto its pixels. GL thread only.
#pragma once

#include <memory>
#include <string>

#include "host/AppListener.h"

namespace host {

struct PngImage;

enum class FitPolicy {
    // The whole design area, scaled uniformly and centred, with black bars (letter-box).
    ShowAll,
    // Stretched to the window in both directions.
    ExactFit,
};

// A pixel rectangle with GL's origin at the bottom left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Surface {
public:
    // Opens the window titled `name` and creates the context, current on the calling thread.
    // Null with `error` set when either fails. SDL's video subsystem must be initialised.
    static std::unique_ptr<Surface> Create(const std::string& name, int width, int height, bool headless,
                                           const ContextAttributes& attributes, std::string* error);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const std::string& Name() const { return name_; }

    void SetDesignResolution(float width, float height, FitPolicy policy);
    float DesignWidth() const { return designWidth_; }
    float DesignHeight() const { return designHeight_; }
    FitPolicy Policy() const { return policy_; }

    // The size of the drawable in pixels, re-read on every call (the window may be resized).
    int FrameWidth() const;
    int FrameHeight() const;
    // Where the design area lands in the drawable.
    PixelRect Viewport() const;
    static PixelRect FitViewport(int frameWidth, int frameHeight, float designWidth, float designHeight,
                                 FitPolicy policy);

    // Window coordinates (points, origin top left) to node space (design units, y up).
    void WindowToNode(float windowX, float windowY, float* nodeX, float* nodeY) const;
    // The other way round.
    void NodeToWindow(float nodeX, float nodeY, float* windowX, float* windowY) const;
    // Whether a window point lies inside the window.
    bool InsideWindow(float windowX, float windowY) const;
    unsigned WindowId() const;

    bool MakeCurrent();
    void Present();
    // The whole drawable as shown, row 0 at the top.
    bool ReadPixels(PngImage* image) const;

private:
    Surface() = default;

    std::string name_;
    void* window_ = nullptr;
    void* context_ = nullptr;
    float designWidth_ = 0;
    float designHeight_ = 0;
    FitPolicy policy_ = FitPolicy::ShowAll;
};

}  // namespace host
