// Compresses data into the LZSS2 format that rinto::LZSS2::Decode reads (base/LZSS2.h).
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

class LZSS2Encoder {
public:
    enum class Parse {
        // The longest match at every step: fast, the reference for the ratio.
        Greedy,
        // The cheapest sequence of literals and matches over the whole input (a literal costs
        // 9 bits, a match 17, counting its flag bit), found by dynamic programming.
        Optimal,
    };

    // offsetBits as for Decode: 12 for atlases, pictures and fonts, 10 for masks.
    explicit LZSS2Encoder(u32 offsetBits, Parse parse = Parse::Optimal);

    // Empty input gives empty output. Not thread-safe; one encoder per thread.
    std::vector<u8> Encode(const u8* data, size_t size);

private:
    // Longest match (length, distance) at every position; length 0 when below the minimum.
    void FindMatches(const u8* data, size_t size);

    u32 _offsetBits;
    Parse _parse;
    std::vector<u16> _matchLength;
    std::vector<u16> _matchDistance;
    // Positions: the newest of each hash, and two children per position indexed modulo twice
    // the window.
    std::vector<s64> _head;
    std::vector<s64> _children;
};

}  // namespace rinto::tool
