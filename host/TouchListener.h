// Touches as the engine reports them: in the stage's node space, design units with the origin at
// the bottom left and y up. Called on the GL thread, between frames.
#pragma once

namespace host {

enum class TouchPhase { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };

struct Touch {
    // 0 for the mouse and the first finger; further fingers count up from there.
    int id = 0;
    float x = 0;
    float y = 0;
};

class TouchListener {
public:
    virtual ~TouchListener() = default;
    // Returning false refuses the touch: no further calls are made for it.
    virtual bool OnTouchBegan(const Touch& touch) = 0;
    virtual void OnTouchMoved(const Touch& touch) = 0;
    virtual void OnTouchEnded(const Touch& touch) = 0;
    virtual void OnTouchCancelled(const Touch& touch) = 0;
};

}  // namespace host
