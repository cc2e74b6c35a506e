// A tap and a key press spread over the frames a gesture needs: `frame` runs one frame of
// whatever is under test (the pad is read in it). Coordinates are logical units.
#pragma once

#include "app/TouchFixture.h"
#include "base/Point.h"

namespace rinto::test {

template <class Frame>
void TapAt(TouchDriver& touch, const Point& p, Frame frame) {
    touch.Touch(host::TouchPhase::Began, static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
    touch.Touch(host::TouchPhase::Ended, static_cast<int>(p.x), static_cast<int>(p.y));
    frame();
}

// Down and up before one frame: pressed in it.
template <class Frame>
void PressKey(TouchDriver& touch, host::Key key, Frame frame) {
    touch.Key(key, true);
    touch.Key(key, false);
    frame();
}

}  // namespace rinto::test
