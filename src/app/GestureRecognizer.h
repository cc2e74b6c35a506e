// Turns the pad's touches_ into gestures for one owner: begin, show-press, tap, long press,
// scroll, fling, cancel and end. Update once per frame; a tracked gesture always ends with
// exactly one OnEnd. GL thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace rinto {

class GestureRecognizer {
public:
    // Called from inside Update or Cancel of the recogniser passed in.
    class Listener {
    public:
        virtual ~Listener() = default;
        // True tracks this touch; false hears nothing more of it.
        virtual bool OnBegin(GestureRecognizer* recognizer, int x, int y) = 0;
        virtual void OnEnd(GestureRecognizer* recognizer) = 0;
        virtual void OnShowPress(GestureRecognizer* recognizer, int x, int y) = 0;
        virtual void OnTap(GestureRecognizer* recognizer, int x, int y) = 0;
        virtual void OnLongPress(GestureRecognizer* recognizer, int x, int y) = 0;
        // From the previous to the new position.
        virtual void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) = 0;
        // The last frame's movement.
        virtual void OnFling(GestureRecognizer* recognizer, int vx, int vy) = 0;
        virtual void OnCancel(GestureRecognizer* recognizer) = 0;
    };

    // Logical units and microseconds.
    static constexpr int kTapSlop = 16;
    static constexpr uint64_t kShowPressMicroseconds = 150000;
    static constexpr uint64_t kLongPressMicroseconds = 1150000;
    static constexpr int kScrollDeadZone = 1;
    static constexpr int kFlingDistance = 32;

    // The listener_ must outlive the recogniser.
    explicit GestureRecognizer(Listener* listener);

    // Reads the pad (Pad::Update must have run this frame). True while a gesture is tracked: the
    // caller then takes no other input this frame.
    bool Update();
    // When tracking: OnCancel, OnEnd, every touch forgotten, true. Otherwise false.
    bool Cancel();
    // Off at construction.
    void SetLongPressEnabled(bool enabled) { longPressEnabled_ = enabled; }
    bool IsTracking() const { return !touches_.empty(); }
    bool IsUpdating() const { return updating_; }

private:
    bool Track();
    static uint64_t NowMicroseconds();

    Listener* listener_;
    bool updating_ = false;
    bool longPressEnabled_ = false;
    std::vector<int> touches_;
    bool tapCandidate_ = false;
    bool pressShown_ = false;
    uint64_t startTime_ = 0;
    int startX_ = 0;
    int startY_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    // Previous minus current position of the last frame.
    int deltaX_ = 0;
    int deltaY_ = 0;
};

}  // namespace rinto
