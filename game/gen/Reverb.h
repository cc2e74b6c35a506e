// A small stereo room: parallel feedback combs into series all-passes, different delays per
// side so that mono sources spread.
#pragma once

#include <cstddef>
#include <vector>

namespace rinto::gen {

class Reverb {
public:
    explicit Reverb(unsigned rate);
    // Adds the room's answer to interleaved stereo `samples` in place, `wet` its level.
    void Process(std::vector<float>& samples, float wet);

private:
    struct Line {
        std::vector<float> buffer;
        size_t position = 0;
        float feedback = 0;
    };
    float Side(int side, float in);

    Line combs_[2][4];
    Line allpasses_[2][2];
    float damp_[2][4] = {};
};

}  // namespace rinto::gen
