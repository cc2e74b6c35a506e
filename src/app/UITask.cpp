/*
 * Calls the closure until it returns false; an empty closure leaves the task killed from the
 * start.
 */
#include "app/UITask.h"

#include <utility>

namespace rinto {

UITask::UITask(Proc proc) : proc_(std::move(proc)) {
    if (!proc_) alive_ = false;
}

bool UITask::UI(bool active) {
    if (!alive_) return active;
    bool flag = active;
    alive_ = proc_(flag);
    return flag;
}

}  // namespace rinto
