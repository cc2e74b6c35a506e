// The run-wide seed. Every random source of the runtime (blinks, particles, pulses, weather,
// shuffles, the new-game seed) takes its seed from here when it is created, so that one fixed
// seed makes a whole run repeat: same flags, same input, same frames and sound.
//
// Without Set() the seed comes from the clock at the first use. Thread-safe; the seeds handed
// out follow the order of the calls, so a run repeats exactly when its consumers are created in
// the same order (the GL thread's order; a worker drawing seeds makes that order its own).
#pragma once

#include <cstdint>

namespace rinto {

class RunSeed {
public:
    // Fixes the seed and restarts the sequence of drawn seeds.
    static void Set(uint64_t seed);
    // The seed of this run (the clock's, taken now, when none was set).
    static uint64_t Get();
    // True once Set() was called.
    static bool IsFixed();
    // The next seed of the sequence; never 0, since some generators treat 0 as "no seed".
    static uint32_t Draw();
};

}  // namespace rinto
