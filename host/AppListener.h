// What the engine calls on the application. All calls come on the GL thread.
#pragma once

namespace host {

// Bits per channel of the default framebuffer.
struct ContextAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
};

class AppListener {
public:
    virtual ~AppListener() = default;
    // Asked once, before the engine creates the GL view.
    virtual ContextAttributes OnContextAttributes() { return {}; }
    // The engine is up; the application sets up its view and runs its stage. Returning false
    // ends the run with a failure status.
    virtual bool OnLaunch() = 0;
    // The window was minimised or hidden, and restored again.
    virtual void OnEnterBackground() = 0;
    virtual void OnEnterForeground() = 0;
    // The run ends (the window was closed, Quit was called, the frame limit was reached or a
    // termination signal came); the view and the stage still exist. What must outlive the
    // process is written here, before this returns.
    virtual void OnTerminate() {}
};

}  // namespace host
