// Builds ".bup" bust-ups (layers/BustupFile.h) from a body picture and expressions, each a
// base with three eye states and three mouth levels and optionally a face shared by several
// expressions. Every part is a whole-canvas RGBA picture of the body's size.
//
// A bust-up layer draws its blocks under one stencil order, so the first block to touch a
// pixel wins it. The writer therefore gives every pixel to exactly one block: the eye and mouth
// blocks own the tiles their pictures touch, the face and base blocks the tiles around them,
// and the body keeps what no expression covers; each block holds the finished composite of the
// parts beneath it.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

class BustupWriter {
public:
    struct Picture {
        // R, G, B, A, top row first; empty for none.
        std::vector<u8> rgba;
    };

    struct Expression {
        std::string name;  // 1 to 16 bytes
        Picture base;
        Picture eyes[3];    // open, half-closed, closed
        Picture mouths[3];  // closed, half, open
        // Index into `faces`, -1 for none.
        int face = -1;
    };

    struct Input {
        int width = 0;
        int height = 0;
        Picture body;
        std::vector<Picture> faces;
        std::vector<Expression> expressions;
        int anchorX = 0;
        int anchorY = 0;
        int blockSize = 256;  // of the body, a multiple of 8
    };

    struct Stats {
        u32 bodyBlocks = 0;
        u32 records = 0;  // distinct block records
    };

    // False with `error` set for a side outside 1 ... 32767, a picture of another size, a name
    // that is empty, too long or repeated, a face index out of range or a bad block size.
    static bool Build(const Input& input, std::vector<u8>* out, Stats* stats, std::string* error);
};

}  // namespace rinto::tool
