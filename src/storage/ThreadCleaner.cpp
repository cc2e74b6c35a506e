/*
 * Keeps a list of clean-ups per thread, emptied by ~ThreadCleaner or else by the list's own
 * destructor.
 */
#include "storage/ThreadCleaner.h"

#include <utility>
#include <vector>

namespace rinto {
namespace {

struct Cleanups {
    std::vector<std::pair<ThreadCleaner::Cleanup, void*>> list;

    void Run() {
        while (!list.empty()) {
            const auto [cleanup, user] = list.back();
            // Popped before the call, so a clean-up may register another, which this loop then
            // runs too.
            list.pop_back();
            cleanup(user);
        }
    }
    ~Cleanups() { Run(); }
};

thread_local Cleanups t_cleanups;

}  // namespace

ThreadCleaner::~ThreadCleaner() {
    t_cleanups.Run();
}

void ThreadCleaner::AtThreadEnd(Cleanup cleanup, void* user) {
    if (cleanup) t_cleanups.list.emplace_back(cleanup, user);
}

}  // namespace rinto
