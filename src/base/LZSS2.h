// LZSS2: the compression of atlases, pictures, masks and glyphs.
//
// A flag byte describes the next eight items, least significant bit first: 0 is one literal
// byte, 1 a 16-bit big-endian word w that copies (w >> offsetBits) + 3 bytes, one at a time,
// from (w & ((1 << offsetBits) - 1)) + 1 bytes back in the output. There is no end marker:
// the data end when the input does.
#pragma once

#include "base/Types.h"

namespace rinto::LZSS2 {

// Atlases, pictures and masks use 12 offset bits, fonts 10.
constexpr u32 kMinOffsetBits = 1;
constexpr u32 kMaxOffsetBits = 15;
constexpr u32 kMinMatch = 3;
constexpr u32 MaxMatch(u32 offsetBits) {
    return (0xFFFFu >> offsetBits) + kMinMatch;
}
constexpr u32 MaxDistance(u32 offsetBits) {
    return 1u << offsetBits;
}

// How a decoding ended. Only the first is a well-formed stream that fitted.
enum DecodeStatus {
    DECODE_END_OF_INPUT,
    // The input had a reference with only one of its two bytes left.
    DECODE_TRUNCATED,
    // More data followed when dstSize bytes had been written.
    DECODE_OUTPUT_FULL,
    // A reference pointed before the start of the output.
    DECODE_BAD_REFERENCE,
    DECODE_BAD_OFFSET_BITS,
};

// Returns the number of bytes written. Never writes beyond dstSize nor reads beyond srcSize:
// data that would expand past dstSize stop there, and a reference to before the start of the
// output ends the decoding (both are logged). Bytes of dst after the returned count may have
// been used as scratch. status, when not null, receives how the decoding ended. Thread-safe.
u32 Decode(void* dst, u32 dstSize, const void* src, u32 srcSize, u32 offsetBits,
           DecodeStatus* status = nullptr);

}  // namespace rinto::LZSS2
