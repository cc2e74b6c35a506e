// Ogg fixtures for the sound tests: generated PCM encoded with the tools' encoder, and the
// decoder's own reading of it to compare what is heard against.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OggEncoder.h"
#include "sound/VorbisDecoder.h"
#include "storage/MemoryInputStream.h"

namespace rinto::test {

struct OggFixture {
    std::vector<uint8_t> bytes;
    std::vector<int16_t> decoded;  // every frame, interleaved, as the runtime's decoder reads it
    unsigned channels = 0;
    unsigned rate = 0;

    size_t Frames() const { return decoded.size() / channels; }
    std::unique_ptr<InputStream> Stream() const {
        return std::make_unique<MemoryInputStream>(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
};

// A sound that never repeats itself: two sweeping tones and a little noise, so a frame taken
// from the wrong place cannot pass for the right one.
inline std::vector<float> Sweep(size_t frames, unsigned channels, unsigned rate) {
    std::vector<float> samples(frames * channels);
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (unsigned c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double tone = std::sin(2.0 * M_PI * (200.0 + 150.0 * c) * t * (1.0 + t));
            samples[i * channels + c] =
                static_cast<float>(0.5 * tone + 0.05 * ((noise >> 8) / 16777216.0 - 0.5));
        }
    }
    return samples;
}

// `comments` go into the file as they are ("LOOPSTART=20000"), valid or not.
inline OggFixture MakeOgg(const std::vector<float>& samples, unsigned channels, unsigned rate,
                          const std::vector<std::string>& comments = {}, float quality = 0.3f) {
    OggFixture fixture;
    fixture.channels = channels;
    fixture.rate = rate;
    tool::OggEncoder::Options options;
    options.quality = quality;
    options.comments = comments;
    std::string error;
    EXPECT_TRUE(tool::OggEncoder::Encode(samples.data(), samples.size() / channels, channels, rate, options,
                                         &fixture.bytes, &error))
        << error;
    MemoryInputStream stream(fixture.bytes.data(), static_cast<uint32_t>(fixture.bytes.size()));
    VorbisDecoder decoder;
    EXPECT_TRUE(decoder.Open(&stream));
    std::vector<int16_t> chunk(4096);
    for (;;) {
        const long bytes = decoder.Read(chunk.data(), static_cast<int>(chunk.size() * 2));
        if (bytes <= 0) break;
        fixture.decoded.insert(fixture.decoded.end(), chunk.begin(), chunk.begin() + bytes / 2);
    }
    EXPECT_EQ(fixture.decoded.size(), samples.size());
    return fixture;
}

// A steady tone of amplitude 0.7 on one side (0 left, 1 right) of a stereo file, the other side
// silent, as an encoded file.
inline std::vector<uint8_t> SidedTone(unsigned side, size_t frames, unsigned rate) {
    std::vector<float> samples(frames * 2, 0.0f);
    for (size_t i = 0; i < frames; ++i) {
        samples[i * 2 + side] =
            static_cast<float>(0.7 * std::cos(2 * M_PI * 300.0 * static_cast<double>(i) / rate));
    }
    return MakeOgg(samples, 2, rate).bytes;
}

}  // namespace rinto::test
