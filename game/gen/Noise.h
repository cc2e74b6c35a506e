// White noise from a fixed seed, so that every build makes the same sounds.
#pragma once

#include <cstdint>

namespace rinto::gen {

class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    // Uniform in -1…1.
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state_)) / 2147483648.0f;
    }

private:
    uint32_t state_;
};

}  // namespace rinto::gen
