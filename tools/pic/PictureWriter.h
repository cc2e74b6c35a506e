// Builds ".pic" pictures (layers/PictureFile.h) from RGBA pixels: the picture is cut into
// square blocks, each block encoded by BlockEncoder, identical blocks stored once and shared by
// their cells. The picture key is the CRC-32 of everything after the header, so the same
// picture always gets the same key and different pictures (almost surely) different ones.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

class PictureWriter {
public:
    struct Options {
        int anchorX = 0;
        int anchorY = 0;
        // Side of a block in pixels: a multiple of 8 from 8 to 4088 (the texture adds 2).
        int blockSize = 256;
    };

    struct Stats {
        u32 cells = 0;
        u32 blocks = 0;  // distinct records
    };

    // `rgba`: width x height pixels of R, G, B, A, top row first. False with `error` set for a
    // side outside 1 ... 32767 (cells are placed with 16-bit signed coordinates), a block size out of range
    // or pixel bytes that do not match.
    static bool Build(int width, int height, const std::vector<u8>& rgba, const Options& options,
                      std::vector<u8>* out, Stats* stats, std::string* error);
};

}  // namespace rinto::tool
