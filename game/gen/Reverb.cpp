/*
 * Folds each stereo frame to mono, sends it through a separate bank of delay lines per side and
 * adds the result to the dry samples. Side advances its lines by one sample per call, so it has to
 * run once per side for each frame. The echoes stay in the members between calls, so a further
 * Process call continues the same tail.
 */
#include "Reverb.h"

namespace rinto::gen {

Reverb::Reverb(unsigned rate) {
    // Mutually prime delays in milliseconds keep the echoes from lining up.
    const float combMs[2][4] = {{29.7f, 37.1f, 41.1f, 43.7f}, {31.3f, 35.9f, 40.3f, 45.1f}};
    const float allpassMs[2] = {5.0f, 1.7f};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 4; ++i) {
            combs_[side][i].buffer.assign(static_cast<size_t>(combMs[side][i] * rate / 1000), 0.0f);
            combs_[side][i].feedback = 0.80f;
        }
        for (int i = 0; i < 2; ++i) {
            // At 44100 Hz the 5 ms line gets 220 samples on the left and 227 on the right. A line
            // needs at least one sample, because Side wraps its position modulo the size.
            allpasses_[side][i].buffer.assign(static_cast<size_t>(allpassMs[i] * rate / 1000) + side * 7,
                                              0.0f);
            allpasses_[side][i].feedback = 0.5f;
        }
    }
}

float Reverb::Side(int side, float in) {
    float sum = 0;
    for (int i = 0; i < 4; ++i) {
        Line& line = combs_[side][i];
        const float out = line.buffer[line.position];
        // A low-pass in the loop: high frequencies die first, as in a room.
        damp_[side][i] = out * 0.6f + damp_[side][i] * 0.4f;
        line.buffer[line.position] = in + damp_[side][i] * line.feedback;
        line.position = (line.position + 1) % line.buffer.size();
        sum += out;
    }
    for (Line& line : allpasses_[side]) {
        const float delayed = line.buffer[line.position];
        const float out = delayed - sum;
        line.buffer[line.position] = sum + delayed * line.feedback;
        line.position = (line.position + 1) % line.buffer.size();
        sum = out;
    }
    return sum * 0.25f;
}

void Reverb::Process(std::vector<float>& samples, float wet) {
    // An odd last sample has no partner and stays as it is; an empty vector skips the loop.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const float mono = 0.5f * (samples[i] + samples[i + 1]);
        samples[i] += wet * Side(0, mono);
        samples[i + 1] += wet * Side(1, mono);
    }
}

}  // namespace rinto::gen
