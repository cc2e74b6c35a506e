/*
 * Owns an SDL window with its OpenGL ES 2 context and converts between three spaces: window points
 * with y down, framebuffer pixels, and design units with y up. Create builds the pair and the
 * destructor releases it. Viewport fits the design area into the current frame, and the two
 * coordinate conversions go through that same rectangle, so input lines up with the picture. Sizes
 * are asked from SDL on each call, so a resize needs no notification here.
 */
#include "host/Surface.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/GLDriver.h"
#include "host/PngImage.h"

namespace host {
namespace {

SDL_Window* Window(void* window) {
    return static_cast<SDL_Window*>(window);
}

}  // namespace

std::unique_ptr<Surface> Surface::Create(const std::string& name, int width, int height, bool headless,
                                         const ContextAttributes& attributes, std::string* error) {
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A headless run still needs a window, because SDL creates a GL context only for one.
    if (headless) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window =
        SDL_CreateWindow(name.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window) {
        *error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        *error = std::string("SDL_GL_CreateContext failed: ") + SDL_GetError();
        // No Surface owns the window yet, so it has to be destroyed by hand on this path.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The engine paces frames itself; waiting for vsync as well would halve the rate on
    // displays that miss a beat.
    SDL_GL_SetSwapInterval(0);
    KeepGLDriverLoaded();

    std::unique_ptr<Surface> surface(new Surface());
    surface->name_ = name;
    surface->window_ = window;
    surface->context_ = context;
    // Until SetDesignResolution is called, one design unit is one requested window unit.
    surface->designWidth_ = static_cast<float>(width);
    surface->designHeight_ = static_cast<float>(height);
    return surface;
}

Surface::~Surface() {
    // The context is released from the thread before it is deleted, and it is deleted before the
    // window it was made for.
    SDL_GL_MakeCurrent(Window(window_), nullptr);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(Window(window_));
}

void Surface::SetDesignResolution(float width, float height, FitPolicy policy) {
    // A size that is not positive is ignored and the previous one kept, since the conversions
    // divide by it.
    if (width <= 0 || height <= 0) return;
    designWidth_ = width;
    designHeight_ = height;
    policy_ = policy;
}

// Counts pixels, not window points: on a high-density display a window 960 wide may have a frame
// 1920 wide.
int Surface::FrameWidth() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(Window(window_), &width, &height);
    return width;
}

int Surface::FrameHeight() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(Window(window_), &width, &height);
    return height;
}

PixelRect Surface::Viewport() const {
    return FitViewport(FrameWidth(), FrameHeight(), designWidth_, designHeight_, policy_);
}

// ExactFit stretches over the whole frame; other policies keep the aspect ratio and centre the
// picture. A 1280x720 design in a 1920x1200 frame has ratios of 1.5 and 1.67; the smaller gives
// 1920x1080, and the 120 rows left over are split into bars of 60. An empty frame or design gives
// an empty rectangle.
PixelRect Surface::FitViewport(int frameWidth, int frameHeight, float designWidth, float designHeight,
                               FitPolicy policy) {
    if (frameWidth <= 0 || frameHeight <= 0 || designWidth <= 0 || designHeight <= 0) return {};
    if (policy == FitPolicy::ExactFit) return {0, 0, frameWidth, frameHeight};
    const float scale = std::min(static_cast<float>(frameWidth) / designWidth,
                                 static_cast<float>(frameHeight) / designHeight);
    // The min keeps a size that was rounded up from passing the edge of the frame.
    const int width = std::min(frameWidth, static_cast<int>(std::lround(designWidth * scale)));
    const int height = std::min(frameHeight, static_cast<int>(std::lround(designHeight * scale)));
    return {(frameWidth - width) / 2, (frameHeight - height) / 2, width, height};
}

// With a 960x600 window, a 1920x1200 frame and a 1280x720 design, window point (480, 300) becomes
// pixel (960, 600). It is 600 from the bottom, less the 60 bar, so the node point is (640, 360).
// Points in the bars are not clamped: window y 0 gives node y 760, above the design area.
void Surface::WindowToNode(float windowX, float windowY, float* nodeX, float* nodeY) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(Window(window_), &windowWidth, &windowHeight);
    const int frameWidth = FrameWidth();
    const int frameHeight = FrameHeight();
    // Points to pixels (high-density displays), then into the letter-boxed design area.
    const float pixelX = windowWidth > 0
                             ? windowX * static_cast<float>(frameWidth) / static_cast<float>(windowWidth)
                             : windowX;
    const float pixelY = windowHeight > 0
                             ? windowY * static_cast<float>(frameHeight) / static_cast<float>(windowHeight)
                             : windowY;
    const PixelRect viewport = Viewport();
    // Without a visible area there is nothing to divide by, so the origin is returned.
    if (viewport.width <= 0 || viewport.height <= 0) {
        *nodeX = *nodeY = 0;
        return;
    }
    const float fromBottom = static_cast<float>(frameHeight) - pixelY;
    *nodeX = (pixelX - static_cast<float>(viewport.x)) * designWidth_ / static_cast<float>(viewport.width);
    *nodeY =
        (fromBottom - static_cast<float>(viewport.y)) * designHeight_ / static_cast<float>(viewport.height);
}

// Runs the steps of WindowToNode backwards: design units to pixels within the viewport, the flip
// from bottom to top, then pixels to window points.
void Surface::NodeToWindow(float nodeX, float nodeY, float* windowX, float* windowY) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(Window(window_), &windowWidth, &windowHeight);
    const int frameWidth = FrameWidth();
    const int frameHeight = FrameHeight();
    const PixelRect viewport = Viewport();
    if (designWidth_ <= 0 || designHeight_ <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        *windowX = *windowY = 0;
        return;
    }
    const float pixelX =
        static_cast<float>(viewport.x) + nodeX * static_cast<float>(viewport.width) / designWidth_;
    const float fromBottom =
        static_cast<float>(viewport.y) + nodeY * static_cast<float>(viewport.height) / designHeight_;
    const float pixelY = static_cast<float>(frameHeight) - fromBottom;
    *windowX = pixelX * static_cast<float>(windowWidth) / static_cast<float>(frameWidth);
    *windowY = pixelY * static_cast<float>(windowHeight) / static_cast<float>(frameHeight);
}

bool Surface::InsideWindow(float windowX, float windowY) const {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(Window(window_), &windowWidth, &windowHeight);
    // The right and bottom edges are exclusive: in a 960 wide window, x 959.5 is inside and 960 is
    // not.
    return windowX >= 0 && windowY >= 0 && windowX < static_cast<float>(windowWidth) &&
           windowY < static_cast<float>(windowHeight);
}

unsigned Surface::WindowId() const {
    return SDL_GetWindowID(Window(window_));
}

bool Surface::MakeCurrent() {
    return SDL_GL_MakeCurrent(Window(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void Surface::Present() {
    SDL_GL_SwapWindow(Window(window_));
}

// Reads the default framebuffer, so this surface's context must be current. After Present the back
// buffer's contents are no longer defined, so read before it. `image` is untouched when the result
// is false.
bool Surface::ReadPixels(PngImage* image) const {
    const int width = FrameWidth();
    const int height = FrameHeight();
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clears errors left by earlier GL calls, which the check after the read would take for its
    // own. The limit of 16 ends the loop even if the driver keeps reporting an error.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Rows of 4-byte pixels are multiples of 4 already, so this alignment adds no padding and the
    // buffer size fits exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Restored before the error check, so the caller's framebuffer binding comes back on failure
    // too.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    if (glGetError() != GL_NO_ERROR) return false;
    image->width = width;
    image->height = height;
    image->rgba.resize(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // GL delivers the bottom row first while PngImage starts at the top, so the rows are copied in
    // reverse.
    for (int row = 0; row < height; ++row) {
        std::memcpy(&image->rgba[static_cast<size_t>(row) * rowBytes],
                    &bottomUp[static_cast<size_t>(height - 1 - row) * rowBytes], rowBytes);
    }
    // The window is opaque whatever the alpha channel ends up holding.
    for (size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 0xFF;
    return true;
}

}  // namespace host
