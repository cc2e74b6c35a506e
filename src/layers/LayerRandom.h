// The minimal-standard linear congruential generator (multiplier 16807, modulus 2^31 - 1) that
// the animation, effect and weather layers draw from, with the uniform values they make of it.
// A plain value: a copy continues the same sequence, which is how clones repeat their source.
#pragma once

#include <cstdint>
#include <random>

namespace rinto {

class LayerRandom {
public:
    // A seed of 0 takes the next seed of the run (RunSeed), so a fixed run seed repeats a run.
    explicit LayerRandom(uint32_t seed = 0);

    // Uniform in [0, 1): (x - 1) / 2147483646 of one output x, kept below 1.
    float Uniform();
    // Uniform integer in lowest ... highest (both included), from one output.
    int Integer(int lowest, int highest);

    bool operator==(const LayerRandom& other) const { return engine_ == other.engine_; }

private:
    std::minstd_rand0 engine_;
};

}  // namespace rinto
