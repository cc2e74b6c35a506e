#include "host/FrameLoop.h"

#include <chrono>
#include <thread>

namespace host {

int FrameLoop::Run(const std::function<bool()>& tick, const std::function<double()>& interval, bool paced,
                   const std::function<int()>& finish) {
    using Clock = std::chrono::steady_clock;
    // Ticks are due on a fixed grid from the first one, so a sleep's overshoot is taken back by
    // the next and the rate does not drift; a tick that ran late past a whole interval moves the
    // grid instead of bursting to catch up.
    Clock::time_point due = Clock::now();
    for (;;) {
        if (!tick()) break;
        if (!paced) continue;
        const auto step =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval()));
        due += step;
        const Clock::time_point now = Clock::now();
        if (now - due > step) due = now;
        std::this_thread::sleep_until(due);
    }
    return finish();
}

}  // namespace host
