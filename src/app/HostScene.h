// The one stage the game puts into the host engine. It fixes the size of the off-screen frame
// and the resolution level, starts the application, turns every engine frame into one
// ApplicationUpdate and one ApplicationRender, and queues the touches, keys and wheel notches
// that arrive between frames for the pad. GL thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "host/KeyListener.h"
#include "host/Stage.h"
#include "host/TouchListener.h"

namespace rinto {

class HostScene : public host::Stage, public host::TouchListener, public host::KeyListener {
public:
    // One event as it arrived.
    struct InputEvent {
        enum Kind { INPUT_TOUCH, INPUT_KEY_DOWN, INPUT_KEY_UP, INPUT_WHEEL };
        Kind kind = INPUT_TOUCH;
        // INPUT_TOUCH: the finger's phase and place in logical units (1920 x 1080, y down).
        host::TouchPhase phase = host::TouchPhase::Began;
        int32_t x = 0;
        int32_t y = 0;
        // INPUT_KEY_DOWN (`repeat`: the OS key repeat), INPUT_KEY_UP.
        host::Key key = host::Key::Enter;
        bool repeat = false;
        // INPUT_WHEEL: positive away from the user.
        int notches = 0;
    };
    // Events beyond this many, not yet taken by the pad, are dropped (with one log line): nothing
    // takes them while the application is not running.
    static constexpr size_t kMaxQueuedInput = 512;

    // The host's GL state, captured at construction and put back by restore(), so that the host
    // finds its state unchanged after every call into the game.
    class GLStatus {
    public:
        GLStatus();
        void restore() const;

    private:
        int program_;
        int framebuffer_;
        int renderbuffer_;
        int viewport_[4];
        float clearColor_[4];
        float clearDepth_;
        int clearStencil_;
        int arrayBuffer_;
        int elementArrayBuffer_;
        std::vector<uint8_t> attributeEnabled_;
        std::vector<int> textures_;
        int activeTexture_;
        bool blend_;
        int blendSrcRGB_, blendDstRGB_, blendSrcAlpha_, blendDstAlpha_;
        int blendEquationRGB_, blendEquationAlpha_;
        bool cullFace_;
        int cullFaceMode_;
        int frontFace_;
        bool depthTest_;
        uint8_t depthWriteMask_;
        int depthFunc_;
        bool stencilTest_;
        int stencilWriteMask_;
        int stencilFunc_, stencilRef_, stencilValueMask_;
        int stencilFail_, stencilPassDepthFail_, stencilPassDepthPass_;
    };

    // What a device frame size gives; see ComputeDisplay.
    struct Display {
        uint32_t width;
        uint32_t height;
        int32_t resolutionLevel;
        float resolutionScale;
        // The host resolution folder and content scale for files the host loads itself.
        const char* folder;
        float contentScale;
    };
    static constexpr int kLevelWidths[3] = {640, 800, 960};
    static Display ComputeDisplay(float designWidth, float designHeight, float frameWidth, float frameHeight,
                                  int maxTextureSize);

    static HostScene* _instance;

    HostScene();
    // Ends the application (ApplicationDestroy).
    ~HostScene() override;

    // Start-up with the view's design and device frame sizes: the frame layout, the log lines,
    // the touch listener, then ApplicationCreate inside a GL-state snapshot. False when that
    // failed; the stage is then never updated.
    bool Initialize(float designWidth, float designHeight, float frameWidth, float frameHeight);

    void Update(double seconds) override;
    void Draw() override;

    // Only the first finger (id 0); others are refused when they begin.
    bool OnTouchBegan(const host::Touch& touch) override;
    void OnTouchMoved(const host::Touch& touch) override;
    void OnTouchEnded(const host::Touch& touch) override;
    void OnTouchCancelled(const host::Touch& touch) override;
    void OnKeyDown(host::Key key, bool repeat) override;
    void OnKeyUp(host::Key key) override;
    void OnWheel(int notches) override;

    // What arrived since the pad last took from it, oldest first. The pad is its only reader: it
    // takes from the front and may leave the rest for the next frame.
    std::deque<InputEvent>& Input() { return input_; }

    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    int32_t resolutionLevel = 0;
    float resolutionScale = 0;
    // Sum of all frame deltas in seconds since start.
    double elapsedSeconds = 0;

private:
    void Queue(const InputEvent& event);
    void QueueTouch(host::TouchPhase phase, const host::Touch& touch);

    std::deque<InputEvent> input_;
    bool overflowLogged_ = false;
};

}  // namespace rinto
