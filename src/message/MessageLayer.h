// The message window: the layer that shows the story text. This header holds what the window's
// text layout needs; the layer itself builds on the layer model.
#pragma once

namespace rinto {

class MessageLayer {
public:
    enum LAYOUT {
        LAYOUT_WINDOW0 = 0,   // window at the bottom with a name plate, frame style 0
        LAYOUT_WINDOW1 = 1,   // the same with frame style 1
        LAYOUT_NOWINDOW = 2,  // text without window, at 35 % of the free height
        LAYOUT_TOP = 3,       // text without window from the top of the screen
    };

    // The window's layouter: the first paragraph of a message is the speaker's name.
    class Layouter;
};

}  // namespace rinto
