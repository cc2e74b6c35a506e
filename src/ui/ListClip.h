// Keeps the drawing of a scrolling list inside its window: while a ListClip lives, only what
// falls in the rectangle (under the current WVP) is drawn. Uses the stencil buffer of the
// current target (cleared); a target without one is not clipped. GL thread only.
#pragma once

namespace rinto {

class Rect;

class ListClip {
public:
    explicit ListClip(const Rect& window);
    // Turns the stencil test off again.
    ~ListClip();
    ListClip(const ListClip&) = delete;
    ListClip& operator=(const ListClip&) = delete;
};

}  // namespace rinto
