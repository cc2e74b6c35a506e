#include "host/FrameLoop.h"

#include <chrono>
#include <thread>

namespace host {

int FrameLoop::Run(const std::function<bool()>& tick, const std::function<double()>& interval, bool paced,
                   const std::function<int()>& finish) {
    using Clock = std::chrono::steady_clock;
    for (;;) {
        const Clock::time_point start = Clock::now();
        if (!tick()) break;
        if (!paced) continue;
        const std::chrono::duration<double> rest =
            std::chrono::duration<double>(interval()) - (Clock::now() - start);
        if (rest.count() > 0) std::this_thread::sleep_for(rest);
    }
    return finish();
}

}  // namespace host
