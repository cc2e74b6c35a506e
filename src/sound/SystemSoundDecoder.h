// The 4-bit ADPCM of the system sound bank, shared by the runtime's player and the bank tools.
//
// A sound is a 16-byte header and then blocks of 16 bytes, 30 samples each: byte 0 holds the
// shift in its low nibble and the filter (0–4) in its high nibble, bytes 1–15 the samples, low
// nibble first. A stereo sound stores a left block and then a right block per 30 frames. Each
// sample is s = (n << shift) + (c1 × prev1 + c2 × prev2 + 32) / 64 with n the signed nibble,
// clamped to 16 bits; the two previous samples carry from block to block.
#pragma once

#include <cstdint>

namespace rinto {

class SystemSoundDecoder {
public:
    static constexpr uint32_t kHeaderBytes = 16;
    static constexpr uint32_t kBlockBytes = 16;
    static constexpr unsigned kBlockFrames = 30;
    static constexpr int kFilterCount = 5;
    static constexpr int kCoefficients[kFilterCount][2] = {
        {0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

    struct History {
        int previous1 = 0;
        int previous2 = 0;
    };

    // One block into out[0], out[stride], … (30 samples). False, with nothing written, when its
    // filter is not one of the five.
    static bool DecodeBlock(const uint8_t* block, History& history, int16_t* out, unsigned stride);
    // The sample a nibble gives after `history`, which it then moves on; the encoder tries
    // candidates with it.
    static int16_t DecodeSample(int nibble, int shift, int filter, History& history);

    // `sound` points at a sound's header; `bytes` bounds it (header included), and is already
    // cut to what the file holds. Channels other than 1 and 2 decode nothing.
    SystemSoundDecoder(const uint8_t* sound, uint32_t bytes);

    unsigned GetChannels() const { return channels_; }
    unsigned GetRate() const { return rate_; }
    uint32_t GetFrameCount() const { return frameCount_; }
    bool IsEnd() const { return end_; }
    // Decodes up to `maxFrames` frames (whole blocks, and the last one cut to the frame count)
    // into `out`, interleaved; returns the frames written. `maxFrames` should be a multiple of 30.
    unsigned Decode(int16_t* out, unsigned maxFrames);

private:
    const uint8_t* sound_;
    uint32_t bytes_;
    unsigned channels_ = 0;
    unsigned rate_ = 0;
    uint32_t frameCount_ = 0;
    uint32_t position_ = kHeaderBytes;
    uint32_t framesDone_ = 0;
    bool end_ = false;
    History history_[2];
};

}  // namespace rinto
