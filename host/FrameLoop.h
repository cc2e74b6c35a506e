// What drives the engine's ticks. On the desktop a loop on the calling thread that sleeps out
// the rest of each interval; in the browser the page's animation frames, because a page whose
// script never returns shows nothing and handles no event. GL thread only.
#pragma once

#include <functional>

namespace host {

class FrameLoop {
public:
    // Calls `tick` until it returns false, then returns what `finish` returns. With `paced`, ticks
    // are due every `interval()` seconds on a steady grid (ignored in
    // the browser, which paces the frames by itself). In the browser Run does not return: the
    // caller's stack stays as it is while the page runs the ticks, and `finish`'s status ends
    // the program.
    static int Run(const std::function<bool()>& tick, const std::function<double()>& interval, bool paced,
                   const std::function<int()>& finish);
};

}  // namespace host
