#include "base/LZSS2.h"

#include <cstring>

#include "host/Log.h"

namespace rinto::LZSS2 {
namespace {

// Copies a match whose source may overlap its destination, in 8-byte steps; may write up to
// 7 bytes past out + length, so the caller must leave that much room.
inline void CopyMatchFast(u8* out, u32 distance, u32 length) {
    const u8* from = out - distance;
    if (distance >= 8) {
        // Each step reads only bytes that are already final, since they lie 8 or more behind.
        for (u32 i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
    } else if (distance == 1) {
        std::memset(out, *from, length);
    } else {
        for (u32 i = 0; i < length; ++i) out[i] = from[i];
    }
}

}  // namespace

u32 Decode(void* dst, u32 dstSize, const void* src, u32 srcSize, u32 offsetBits, DecodeStatus* status) {
    DecodeStatus ignored;
    DecodeStatus& result = status != nullptr ? *status : ignored;
    result = DECODE_END_OF_INPUT;
    if (offsetBits < kMinOffsetBits || offsetBits > kMaxOffsetBits) {
        host::Log("LZSS2 : invalid offset width %u\n", offsetBits);
        result = DECODE_BAD_OFFSET_BITS;
        return 0;
    }
    u8* const begin = static_cast<u8*>(dst);
    u8* out = begin;
    u8* const outEnd = begin + dstSize;
    const u8* in = static_cast<const u8*>(src);
    const u8* const inEnd = in + srcSize;
    const u32 mask = (1u << offsetBits) - 1;
    const u32 maxMatch = MaxMatch(offsetBits);

    // A group of eight items reads at most 17 bytes and writes at most 8 maximal matches plus
    // the fast copy's overrun; while that much is left no per-item bound checks are needed.
    const size_t groupOutput = size_t(8) * maxMatch + 8;
    while (inEnd - in >= 17 && size_t(outEnd - out) >= groupOutput) {
        u32 flags = *in++;
        for (int k = 0; k < 8; ++k, flags >>= 1) {
            if ((flags & 1) == 0) {
                *out++ = *in++;
                continue;
            }
            const u32 word = u32(in[0]) << 8 | in[1];
            in += 2;
            const u32 length = (word >> offsetBits) + kMinMatch;
            const u32 distance = (word & mask) + 1;
            if (distance > size_t(out - begin)) {
                host::Log("LZSS2 : reference before the start of the output (at %zu)\n", size_t(out - begin));
                result = DECODE_BAD_REFERENCE;
                return u32(out - begin);
            }
            CopyMatchFast(out, distance, length);
            out += length;
        }
    }

    while (in != inEnd) {
        u32 flags = *in++;
        for (int k = 0; k < 8; ++k, flags >>= 1) {
            const bool isMatch = (flags & 1) != 0;
            if (in == inEnd) return u32(out - begin);
            if (isMatch && inEnd - in < 2) {
                result = DECODE_TRUNCATED;
                return u32(out - begin);
            }
            if (out == outEnd) {
                host::Log("LZSS2 : data expand beyond %u bytes\n", dstSize);
                result = DECODE_OUTPUT_FULL;
                return dstSize;
            }
            if (!isMatch) {
                *out++ = *in++;
                continue;
            }
            const u32 word = u32(in[0]) << 8 | in[1];
            in += 2;
            u32 length = (word >> offsetBits) + kMinMatch;
            const u32 distance = (word & mask) + 1;
            if (distance > size_t(out - begin)) {
                host::Log("LZSS2 : reference before the start of the output (at %zu)\n", size_t(out - begin));
                result = DECODE_BAD_REFERENCE;
                return u32(out - begin);
            }
            const bool truncated = length > size_t(outEnd - out);
            if (truncated) length = u32(outEnd - out);
            const u8* from = out - distance;
            for (u32 i = 0; i < length; ++i) out[i] = from[i];
            out += length;
            if (truncated) {
                host::Log("LZSS2 : data expand beyond %u bytes\n", dstSize);
                result = DECODE_OUTPUT_FULL;
                return dstSize;
            }
        }
    }
    return u32(out - begin);
}

}  // namespace rinto::LZSS2
