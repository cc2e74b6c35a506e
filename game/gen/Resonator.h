// A two-pole resonator with unit gain at 0 Hz: a formant of the voices, a band of noise for the
// effects. Cascaded resonators keep the level of the source, so a vowel's loudness does not
// depend on where its formants lie.
#pragma once

namespace rinto::gen {

class Resonator {
public:
    // May change every sample; the filter state carries over, so glides stay smooth.
    void Set(double frequencyHz, double bandwidthHz, double rate);
    float Process(float in);

private:
    double a_ = 1, b_ = 0, c_ = 0;
    double y1_ = 0, y2_ = 0;
};

}  // namespace rinto::gen
