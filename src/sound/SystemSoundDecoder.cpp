/*
 * Turns 4-bit ADPCM blocks into 16-bit samples, as many per call as the caller has room for. The
 * constructor takes size, channels and frame count from the header, Decode walks the blocks from
 * there, and DecodeSample computes one sample at a time. Since a sample can depend on the two
 * before it, blocks must be decoded in order, with one history kept per channel.
 */
#include "sound/SystemSoundDecoder.h"

#include <algorithm>

namespace rinto {
namespace {

uint32_t Get16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p) {
    return Get16(p) | (Get16(p + 2) << 16);
}

}  // namespace

int16_t SystemSoundDecoder::DecodeSample(int nibble, int shift, int filter, History& history) {
    // Nibbles 8 to 15 stand for -8 to -1. With nibble 15, shift 4, filter 1 and a previous sample
    // of 100, the result is -16 + 6032 / 64 = -16 + 94 = 78.
    const int n = nibble >= 8 ? nibble - 16 : nibble;
    const int* c = kCoefficients[filter];
    // C++ division truncates towards zero, as the format asks.
    int s = n * (1 << shift) + (c[0] * history.previous1 + c[1] * history.previous2 + 32) / 64;
    s = std::clamp(s, -32768, 32767);
    history.previous2 = history.previous1;
    history.previous1 = s;
    return static_cast<int16_t>(s);
}

bool SystemSoundDecoder::DecodeBlock(const uint8_t* block, History& history, int16_t* out, unsigned stride) {
    const int shift = block[0] & 0x0F;
    const int filter = block[0] >> 4;
    if (filter >= kFilterCount) return false;
    for (unsigned i = 0; i < kBlockFrames; ++i) {
        const uint8_t byte = block[1 + i / 2];
        const int nibble = i % 2 == 0 ? byte & 0x0F : byte >> 4;
        out[i * stride] = DecodeSample(nibble, shift, filter, history);
    }
    return true;
}

SystemSoundDecoder::SystemSoundDecoder(const uint8_t* sound, uint32_t bytes) : sound_(sound), bytes_(bytes) {
    if (!sound || bytes < kHeaderBytes) {
        end_ = true;
        return;
    }
    bytes_ = std::min(bytes, Get32(sound + 4));
    channels_ = Get16(sound + 8);
    rate_ = Get16(sound + 10);
    frameCount_ = Get32(sound + 12);
    if (channels_ != 1 && channels_ != 2) end_ = true;
}

unsigned SystemSoundDecoder::Decode(int16_t* out, unsigned maxFrames) {
    unsigned frames = 0;
    const uint32_t stepBytes = kBlockBytes * channels_;
    // A block writes 30 frames at once, so it is decoded only when all of them fit: room for 100
    // frames gives at most 90.
    while (!end_ && frames + kBlockFrames <= maxFrames) {
        if (framesDone_ + frames >= frameCount_ || position_ + stepBytes > bytes_) {
            end_ = true;
            break;
        }
        for (unsigned c = 0; c < channels_; ++c) {
            if (!DecodeBlock(sound_ + position_ + c * kBlockBytes, history_[c], out + frames * channels_ + c,
                             channels_)) {
                end_ = true;  // a damaged block ends the sound
                break;
            }
        }
        // The failed step is not counted, even if its left block was already written.
        if (end_) break;
        position_ += stepBytes;
        frames += kBlockFrames;
        if (framesDone_ + frames >= frameCount_) {
            // With 100 frames in all and 90 done by earlier calls, only 10 of the last 30 count.
            frames = frameCount_ - framesDone_;
            end_ = true;
        }
    }
    framesDone_ += frames;
    return frames;
}

}  // namespace rinto
