// The clock a movie plays against. A real-time clock follows the wall clock; a virtual one moves
// only with the frames of a fixed-step run (or a test), and a player on a virtual clock waits for
// its decoder instead of dropping what is late, so that every run shows the same pictures and
// mixes the same sound. The player reads its clock on the GL thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace host {

class MovieClock {
public:
    virtual ~MovieClock() = default;
    // Microseconds from an arbitrary origin; never decreases. GL thread.
    virtual int64_t NowMicros() = 0;
    virtual bool IsVirtual() const = 0;

    // The running engine's frame clock when it runs in fixed steps, else the wall clock. GL
    // thread (it asks the engine).
    static std::shared_ptr<MovieClock> ForRun();
    static std::shared_ptr<MovieClock> WallClock();
};

}  // namespace host
