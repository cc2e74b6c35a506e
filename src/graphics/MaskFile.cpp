/*
 * Turns the bytes of a mask file into a tightly packed array of grey values. Parse checks the
 * header, finds the rows in place or unpacks them into a scratch buffer, then copies each row
 * without its padding. Sizes are checked before that buffer is allocated, and the dimensions are
 * stored last, so a refused file leaves the object empty even if it held a mask before.
 */
#include "graphics/MaskFile.h"

#include "base/LZSS2.h"
#include "host/Log.h"

namespace rinto {

bool MaskFile::Parse(const void* data, size_t size) {
    width_ = height_ = 0;
    pixels_.clear();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (p == nullptr || size < kHeaderBytes) {
        host::Log("MaskFile : header truncated (%zu bytes)", size);
        return false;
    }
    const unsigned width = p[12] | (p[13] << 8);
    const unsigned height = p[14] | (p[15] << 8);
    const uint32_t packedBytes =
        uint32_t(p[16]) | (uint32_t(p[17]) << 8) | (uint32_t(p[18]) << 16) | (uint32_t(p[19]) << 24);
    if (width == 0 || height == 0) {
        host::Log("MaskFile : empty mask (%u x %u)", width, height);
        return false;
    }
    // A width of 20 gives a stride of 32. The largest header, 65535 x 65535, needs 65536 * 65535 =
    // 4294901760 bytes, which still fits the u32 passed to the decoder.
    const size_t stride = Stride(width);
    const size_t storedBytes = stride * height;
    const uint8_t* body = p + kHeaderBytes;
    const size_t bodyBytes = size - kHeaderBytes;

    std::vector<uint8_t> unpacked;
    const uint8_t* rows = body;
    if (packedBytes != 0) {
        if (packedBytes > bodyBytes) {
            host::Log("MaskFile : data truncated (%u of %zu bytes)", packedBytes, bodyBytes);
            return false;
        }
        // LZSS2 expands at most 144 bytes per 17 read: refuse sizes it cannot reach before
        // allocating them.
        if (storedBytes / 9 > packedBytes) {
            host::Log("MaskFile : data too short for %u x %u", width, height);
            return false;
        }
        unpacked.resize(storedBytes);
        LZSS2::DecodeStatus status = LZSS2::DECODE_END_OF_INPUT;
        const u32 written =
            LZSS2::Decode(unpacked.data(), u32(storedBytes), body, packedBytes, kOffsetBits, &status);
        // Both must hold: the decoder stopped because its input ran out, and by then it had filled
        // every row.
        if (status != LZSS2::DECODE_END_OF_INPUT || written != storedBytes) {
            host::Log("MaskFile : broken data (%u of %zu bytes decoded)", written, storedBytes);
            return false;
        }
        rows = unpacked.data();
    } else if (bodyBytes < storedBytes) {
        host::Log("MaskFile : data truncated (%zu of %zu bytes)", bodyBytes, storedBytes);
        return false;
    }

    pixels_.resize(size_t(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* row = rows + stride * y;
        std::copy(row, row + width, pixels_.begin() + ptrdiff_t(size_t(width) * y));
    }
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace rinto
