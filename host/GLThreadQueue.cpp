/*
 * Hands functions from any thread to the GL thread through two vectors: Post fills one under the
 * mutex, Drain swaps it for the other and runs its contents.
 */
#include "host/GLThreadQueue.h"

#include <utility>

namespace host {

void GLThreadQueue::Post(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(function));
}

void GLThreadQueue::Drain() {
    {
        // Run outside the lock: the functions may post again.
        std::lock_guard<std::mutex> lock(mutex_);
        // The last drain cleared running_, so queue_ is empty after this.
        running_.swap(queue_);
    }
    for (std::function<void()>& function : running_) function();
    running_.clear();
}

size_t GLThreadQueue::Pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

}  // namespace host
