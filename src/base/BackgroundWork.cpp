/*
 * Keeps one mutex-guarded count of the held tickets, and WaitIdle sleeps until it drops to zero.
 */
#include "base/BackgroundWork.h"

#include <condition_variable>
#include <mutex>

namespace rinto {
namespace {

std::mutex g_mutex;
std::condition_variable g_idle;
int g_busy = 0;

}  // namespace

BackgroundWork::Ticket::Ticket() : held_(true) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_busy;
}

BackgroundWork::Ticket& BackgroundWork::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        // The ticket's own hold is given up first; overwriting held_ alone would leave g_busy
        // raised for good.
        Release();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

void BackgroundWork::Ticket::Release() {
    if (!held_) return;
    // Cleared so that a second Release, such as the destructor's, does not count down twice.
    held_ = false;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_busy == 0) g_idle.notify_all();
}

bool BackgroundWork::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_idle.wait_for(lock, timeout, [] { return g_busy == 0; });
}

}  // namespace rinto
