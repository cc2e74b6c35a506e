// Ogg Vorbis encoding for the content tools and the tests' fixtures. Loop points are written as
// the "LOOPSTART=" and "LOOPLENGTH=" comments that the runtime's streamed sounds read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rinto::tool {

class OggEncoder {
public:
    struct Options {
        float quality = 0.5f;  // the encoder's own scale, -0.1…1
        std::optional<uint64_t> loopStartFrame;
        std::optional<uint64_t> loopLengthFrames;
        // Written as they are, after the loop points ("KEY=value").
        std::vector<std::string> comments;
        uint32_t serial = 0x72696e74;  // fixed, so the same input gives the same file
    };

    // `samples` interleaved in -1…1. False, with `error` set, for an impossible format or loop
    // points outside the sound.
    static bool Encode(const float* samples, size_t frames, unsigned channels, unsigned rate,
                       const Options& options, std::vector<uint8_t>* out, std::string* error);
};

}  // namespace rinto::tool
