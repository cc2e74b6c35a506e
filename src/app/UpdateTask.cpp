/*
 * Passes the frame delta to the closure until it returns false; an empty closure is never called.
 */
#include "app/UpdateTask.h"

#include <utility>

namespace rinto {

UpdateTask::UpdateTask(Proc proc, bool blocksInput) : proc_(std::move(proc)), blocksInput_(blocksInput) {
    if (!proc_) alive_ = false;
}

void UpdateTask::Update(float frames) {
    if (alive_) alive_ = proc_(frames);
}

}  // namespace rinto
