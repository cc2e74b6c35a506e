/*
 * Turns raw generator outputs into floats and integers, one output per call, so results depend on
 * the order of calls.
 */
#include "layers/LayerRandom.h"

#include <algorithm>
#include <cmath>

#include "base/RunSeed.h"

namespace rinto {

LayerRandom::LayerRandom(uint32_t seed) : engine_(seed != 0 ? seed : RunSeed::Draw()) {}

float LayerRandom::Uniform() {
    const double x = double(engine_() - std::minstd_rand0::min());
    const float value = float(x / double(std::minstd_rand0::max() - std::minstd_rand0::min() + 1));
    // Rounding to float can reach 1.
    return std::min(value, std::nextafter(1.0f, 0.0f));
}

int LayerRandom::Integer(int lowest, int highest) {
    if (highest <= lowest) {
        // The draw is discarded, but it keeps the sequence in step whatever the range.
        Uniform();
        return lowest;
    }
    const double span = double(highest) - double(lowest) + 1.0;
    // For 1 to 6, a draw of 0.5 gives 1 + floor(3.0) = 4.
    const int value = lowest + int(std::floor(double(Uniform()) * span));
    return std::min(value, highest);
}

}  // namespace rinto
