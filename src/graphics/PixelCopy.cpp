#include "graphics/PixelCopy.h"

#include <cstring>

#include "base/Types.h"

namespace rinto {

void CopyBits(void* dst, unsigned dstStride, const void* src, unsigned srcStride, unsigned bytesPerRow,
              unsigned rows) {
    u8* out = static_cast<u8*>(dst);
    const u8* in = static_cast<const u8*>(src);
    if (dstStride == bytesPerRow && srcStride == bytesPerRow) {
        std::memcpy(out, in, static_cast<size_t>(bytesPerRow) * rows);
        return;
    }
    for (unsigned y = 0; y < rows; ++y) {
        std::memcpy(out + static_cast<size_t>(y) * dstStride, in + static_cast<size_t>(y) * srcStride, bytesPerRow);
    }
}

void DiffCopyBits(void* dst, unsigned dstStride, const void* src, unsigned srcStride, unsigned width,
                  unsigned height) {
    if (height == 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    u8* out = static_cast<u8*>(dst);
    const u8* in = static_cast<const u8*>(src);
    std::memcpy(out, in, rowBytes);
    // The row above is read back from the destination, which the caller owns and keeps apart
    // from the source; no scratch copy is needed.
    for (unsigned y = 1; y < height; ++y) {
        const u8* __restrict above = out + static_cast<size_t>(y - 1) * dstStride;
        const u8* __restrict stored = in + static_cast<size_t>(y) * srcStride;
        u8* __restrict row = out + static_cast<size_t>(y) * dstStride;
        for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<u8>(above[i] + stored[i]);
    }
}

void ExtCopyBits(void* dst, unsigned dstStride, const void* palette, const void* indices, const void* alpha,
                 unsigned srcStride, unsigned width, unsigned height) {
    u32 table[256];
    std::memcpy(table, palette, sizeof(table));
    u8* out = static_cast<u8*>(dst);
    const u8* index = static_cast<const u8*>(indices);
    const u8* alphas = static_cast<const u8*>(alpha);
    for (unsigned y = 0; y < height; ++y) {
        u8* row = out + static_cast<size_t>(y) * dstStride;
        const u8* indexRow = index + static_cast<size_t>(y) * srcStride;
        for (unsigned x = 0; x < width; ++x) std::memcpy(row + 4 * static_cast<size_t>(x), &table[indexRow[x]], 4);
        if (alphas) {
            const u8* alphaRow = alphas + static_cast<size_t>(y) * srcStride;
            for (unsigned x = 0; x < width; ++x) row[4 * static_cast<size_t>(x) + 3] = alphaRow[x];
        }
    }
}

}  // namespace rinto
