// The one stage the game puts into the host engine. It fixes the size of the off-screen frame
// and the resolution level, starts the application, turns every engine frame into one
// ApplicationUpdate and one ApplicationRender, and keeps the last touch for the pad.
// GL thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Stage.h"
#include "host/TouchListener.h"

namespace rinto {

class HostScene : public host::Stage, public host::TouchListener {
public:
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

    uint32_t displayWidth = 0;
    uint32_t displayHeight = 0;
    int32_t resolutionLevel = 0;
    float resolutionScale = 0;
    // Sum of all frame deltas in seconds since start.
    double elapsedSeconds = 0;
    // Last phase seen: 0 began, 1 moved, 2 ended, 3 cancelled.
    int32_t touchPhase = 3;
    // Last position in logical units, y down.
    int32_t touchX = 0;
    int32_t touchY = 0;

private:
    void StoreTouch(int phase, const host::Touch& touch);
};

}  // namespace rinto
