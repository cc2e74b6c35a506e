/*
 * Starts SDL's video subsystem, opens a hidden window and creates a GLES context on it, keeping
 * both for the object's lifetime. The steps depend on each other: hints come before the subsystem
 * starts, attributes before the window, and the window before the context. A failing step undoes
 * the ones before it, and the destructor takes all of them down in reverse.
 */
#include "host/OffscreenContext.h"

#include <SDL.h>

#include <cstdlib>

#include "host/GLDriver.h"

namespace host {

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* error) {
    // Without a display the offscreen driver is the only one that can work; with one, a hidden
    // window is as good and keeps a developer's normal driver.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // Makes SDL use EGL instead of GLX when it runs on X11; other video drivers ignore it.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL_InitSubSystem(VIDEO) failed: ") + SDL_GetError();
        return nullptr;
    }
    // SDL chooses the window's pixel format from these attributes, so setting them after
    // SDL_CreateWindow would be too late.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    SDL_Window* window = SDL_CreateWindow("rinto offscreen", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        // The error text is copied before the cleanup, whose SDL calls could replace it.
        if (error) *error = std::string("SDL_CreateWindow failed: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // SDL also makes the new context current on this thread, so no MakeCurrent call follows.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        if (error) *error = std::string("SDL_GL_CreateContext failed: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    KeepGLDriverLoaded();
    std::unique_ptr<OffscreenContext> result(new OffscreenContext());
    result->window_ = window;
    result->context_ = context;
    result->width_ = width;
    result->height_ = height;
    return result;
}

OffscreenContext::~OffscreenContext() {
    // The context is released from the thread before it is deleted.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool OffscreenContext::MakeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_)) == 0;
}

void OffscreenContext::SwapBuffers() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace host
