// The browser's FrameLoop: one tick per animation frame of the page.
#include "host/FrameLoop.h"

#include <emscripten.h>

#include <utility>

namespace host {
namespace {

struct Loop {
    std::function<bool()> tick;
    std::function<int()> finish;
};

void OnAnimationFrame(void* user) {
    Loop* loop = static_cast<Loop*>(user);
    if (loop->tick()) return;
    emscripten_cancel_main_loop();
    const int status = loop->finish();
    delete loop;
    emscripten_force_exit(status);
}

}  // namespace

int FrameLoop::Run(const std::function<bool()>& tick, const std::function<double()>&, bool,
                   const std::function<int()>& finish) {
    // Rate 0: the browser's requestAnimationFrame, which also stops while the page is hidden.
    emscripten_set_main_loop_arg(OnAnimationFrame, new Loop{tick, finish}, 0, 1);
    return 0;
}

}  // namespace host
