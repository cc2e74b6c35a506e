// The touch decoration drawn over every finished frame: a ring-and-petal burst at each tap and a
// trail of small particles while a finger drags. It has its own gesture recogniser, so it sees
// every touch whatever the scenes do with their input. Sprites "touch", "sakura" and "drag" of
// the system atlas g_sysTex. GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "app/GestureRecognizer.h"

namespace rinto {

class TouchEffect : public GestureRecognizer::Listener {
public:
    struct Petal {
        int kind;  // 0 or 1, alternating
        // Offsets from the tap point.
        float startX, startY;
        float endX, endY;
        float angle;  // 0 ... 1, in half turns
        float scale;
        float delay;  // drawn once it reaches 0
    };

    struct TapInfo {
        float x, y;
        float ring0;
        float ring1;
        Petal petals[5];
        // Advances in thirtieths; not drawn.
        float spare;
    };
    static_assert(sizeof(TapInfo) == 45 * 4, "a tap is 45 four-byte values");

    struct DragInfo {
        float x, y;
        float vx, vy;  // units per frame
        float aspect;
        float angle;  // -1 ... 1, in half turns
        float size;
        float growth;
        float age;  // 0 ... 1
    };

    // Seeded from the run seed.
    TouchEffect();
    explicit TouchEffect(uint32_t seed);

    // Off: taps and drags add nothing; what is on screen still plays out.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    // Advances every tap and particle, then reads the pad through the own recogniser.
    void Update(float frames);
    // Draws over the current target in the 1920 x 1080 logical screen; nothing while g_sysTex is
    // not loaded. The argument is not used.
    void Render(unsigned frameTexture);

    const std::vector<TapInfo>& GetTaps() const { return taps_; }
    const std::vector<DragInfo>& GetDrags() const { return drags_; }

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    // A drag adds a particle when it moved this far in a frame, or this many frames after the
    // last one.
    static constexpr float kDragDistance = 10;
    static constexpr int kDragFrames = 10;

private:
    // Uniform in [0, 1).
    float Random();

    GestureRecognizer recognizer_;
    bool enabled_ = true;
    std::mt19937 random_;
    int lastDragFrame_ = -kDragFrames;
    std::vector<TapInfo> taps_;
    std::vector<DragInfo> drags_;
    bool missingLogged_ = false;
};

extern std::unique_ptr<TouchEffect> g_touchEffect;

// Forwards to g_touchEffect; nothing before it exists.
void SetTouchEffectEnabled(bool enabled);

}  // namespace rinto
