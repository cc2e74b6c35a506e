// Work that a worker thread does for the GL thread (a save file read or written, a replay)
// counted process-wide, so that a fixed-step run can wait for it between frames: two runs of the
// same input must see every worker finish in the same frame. Thread-safe.
#pragma once

#include <chrono>

namespace rinto {

class BackgroundWork {
public:
    // Busy from construction until Release() or destruction. Made by the thread that starts the
    // worker, before it starts (so that no frame slips in between), and released by the worker
    // when its work is done. Movable, so a worker's lambda can own it.
    class Ticket {
    public:
        Ticket();
        ~Ticket() { Release(); }
        Ticket(Ticket&& other) noexcept : held_(other.held_) { other.held_ = false; }
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        void Release();

    private:
        bool held_;
    };

    // True once nothing is busy; false when `timeout` ran out first.
    static bool WaitIdle(std::chrono::milliseconds timeout);
};

}  // namespace rinto
