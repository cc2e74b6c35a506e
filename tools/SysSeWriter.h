// Builds the system sound bank "/sysse.bin" (sound/SystemSound.h) from 16-bit PCM, choosing for
// every block the filter and shift that bring the runtime's decoding closest to the input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/SystemSoundDecoder.h"

namespace rinto::tool {

class SysSeWriter {
public:
    // What the writer puts in the first 8 bytes, which the runtime does not read.
    static constexpr char kSignature[8] = {'S', 'Y', 'S', 'S', 'E', 0, 0, 0};

    struct Sound {
        std::string name;              // 1 to 15 bytes
        unsigned channels = 0;         // 1 or 2
        unsigned rate = 0;             // up to 65535 Hz
        std::vector<int16_t> samples;  // interleaved
    };

    // False, with `error` set, for a name, format or size the bank cannot hold.
    static bool Build(const std::vector<Sound>& sounds, std::vector<uint8_t>* out, std::string* error);
    // One block of 30 samples read from target[0], target[stride], …; `history` moves on as the
    // decoder's will when it reads the block.
    static void EncodeBlock(const int16_t* target, unsigned stride, SystemSoundDecoder::History& history,
                            uint8_t* block);
};

}  // namespace rinto::tool
