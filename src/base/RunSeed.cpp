/*
 * Hands out nonzero 32-bit seeds from one process-wide sequence, started either by an explicit
 * seed or by the clocks on first use. One mutex guards all the state, so concurrent draws each
 * advance it in turn. The starting seed is kept apart from the advancing state, so it can still be
 * read after draws; setting it again replays the same sequence.
 */
#include "base/RunSeed.h"

#include <chrono>
#include <mutex>

namespace rinto {
namespace {

std::mutex g_mutex;
bool g_started = false;
bool g_fixed = false;
uint64_t g_seed = 0;
uint64_t g_state = 0;

// splitmix64: consecutive states give well-spread, independent-looking outputs.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The caller must hold g_mutex.
void StartLocked() {
    if (g_started) return;
    g_started = true;
    g_seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    g_state = g_seed;
}

}  // namespace

void RunSeed::Set(uint64_t seed) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_started = true;
    g_fixed = true;
    g_seed = seed;
    g_state = seed;
}

uint64_t RunSeed::Get() {
    std::lock_guard<std::mutex> lock(g_mutex);
    StartLocked();
    return g_seed;
}

bool RunSeed::IsFixed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_fixed;
}

uint32_t RunSeed::Draw() {
    std::lock_guard<std::mutex> lock(g_mutex);
    StartLocked();
    for (;;) {
        const uint64_t value = SplitMix(g_state);
        // Folds the high half into the low; a zero result is skipped and the next state tried.
        const uint32_t seed = static_cast<uint32_t>(value ^ (value >> 32));
        if (seed != 0) return seed;
    }
}

}  // namespace rinto
