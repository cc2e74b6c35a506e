// Functions to run on the GL thread, for worker threads (downloads, loaders) that must touch GL
// objects or scenes. The engine drains the queue once per frame before the stage's update.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace host {

class GLThreadQueue {
public:
    // Thread-safe. Functions run in the order they were posted, on the GL thread.
    void Post(std::function<void()> function);
    // GL thread. Runs what was posted before the call; what those functions post runs in the
    // next drain, so a function that re-posts itself cannot stall a frame.
    void Drain();
    // Thread-safe.
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

}  // namespace host
