// Placed at the top of every worker thread function that may call into the platform (on the
// phone, the Java VM). Its destructor runs the clean-ups the platform layer registered for the
// thread (detaching from the VM there), last registered first. On the desktop nothing registers.
#pragma once

namespace rinto {

class ThreadCleaner {
public:
    ThreadCleaner() = default;
    ~ThreadCleaner();
    ThreadCleaner(const ThreadCleaner&) = delete;
    ThreadCleaner& operator=(const ThreadCleaner&) = delete;

    // Registers a clean-up for the calling thread; it runs when that thread's ThreadCleaner is
    // destroyed. A thread without a ThreadCleaner runs them when the thread ends.
    using Cleanup = void (*)(void* user);
    static void AtThreadEnd(Cleanup cleanup, void* user);
};

}  // namespace rinto
