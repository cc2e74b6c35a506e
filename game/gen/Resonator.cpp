/*
 * Set turns frequency and bandwidth into coefficients; Process feeds back its last two outputs.
 */
#include "Resonator.h"

#include <cmath>

namespace rinto::gen {

void Resonator::Set(double frequencyHz, double bandwidthHz, double rate) {
    // Pole radius; stays below 1, so ringing decays, while bandwidthHz / rate is positive.
    const double r = std::exp(-M_PI * bandwidthHz / rate);
    c_ = -r * r;
    b_ = 2 * r * std::cos(2 * M_PI * frequencyHz / rate);
    a_ = 1 - b_ - c_;
}

float Resonator::Process(float in) {
    const double y = a_ * in + b_ * y1_ + c_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return static_cast<float>(y);
}

}  // namespace rinto::gen
