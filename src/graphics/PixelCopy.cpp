/*
 * Decodes straight rows, rows stored as differences from the row above, and palette indices with
 * optional separate alpha. The functions keep no state and check no sizes. Offsets are computed in
 * size_t, so a row number times a stride is not cut to 32 bits on 64-bit builds.
 */
#include "graphics/PixelCopy.h"

#include <cstring>
#include <utility>

#include "base/Types.h"

namespace rinto {

void CopyBits(void* dst, unsigned dstStride, const void* src, unsigned srcStride, unsigned bytesPerRow,
              unsigned rows) {
    u8* out = static_cast<u8*>(dst);
    const u8* in = static_cast<const u8*>(src);
    // With no padding on either side the block is contiguous and one memcpy does it; otherwise
    // padding bytes in the destination stay as they were.
    if (dstStride == bytesPerRow && srcStride == bytesPerRow) {
        std::memcpy(out, in, static_cast<size_t>(bytesPerRow) * rows);
        return;
    }
    for (unsigned y = 0; y < rows; ++y) {
        std::memcpy(out + static_cast<size_t>(y) * dstStride, in + static_cast<size_t>(y) * srcStride,
                    bytesPerRow);
    }
}

void DiffCopyBits(void* dst, unsigned dstStride, const void* src, unsigned srcStride, unsigned width,
                  unsigned height, PIXELORDER order) {
    // Row 0 is written outside the row loop, so zero rows must leave here.
    if (height == 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    u8* out = static_cast<u8*>(dst);
    const u8* in = static_cast<const u8*>(src);
    if (order == PIXELORDER_BGRA) {
        std::memcpy(out, in, rowBytes);
    } else {
        for (size_t i = 0; i < rowBytes; i += 4) {
            out[i] = in[i + 2];
            out[i + 1] = in[i + 1];
            out[i + 2] = in[i];
            out[i + 3] = in[i + 3];
        }
    }
    // The row above is read back from the destination, which the caller owns and keeps apart
    // from the source; no scratch copy is needed. The differences are per byte, so swapping the
    // stored bytes as they are added keeps every channel with its own.
    for (unsigned y = 1; y < height; ++y) {
        const u8* __restrict above = out + static_cast<size_t>(y - 1) * dstStride;
        const u8* __restrict stored = in + static_cast<size_t>(y) * srcStride;
        u8* __restrict row = out + static_cast<size_t>(y) * dstStride;
        if (order == PIXELORDER_BGRA) {
            // The cast keeps the low eight bits: 250 above plus a stored 10 gives 4. The
            // destination stride must be at least the row size, or the rows would overlap despite
            // __restrict.
            for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<u8>(above[i] + stored[i]);
            continue;
        }
        for (size_t i = 0; i < rowBytes; i += 4) {
            // The row above is already R, G, B, A while the stored one is still B, G, R, A, so
            // only the stored index is swapped.
            row[i] = static_cast<u8>(above[i] + stored[i + 2]);
            row[i + 1] = static_cast<u8>(above[i + 1] + stored[i + 1]);
            row[i + 2] = static_cast<u8>(above[i + 2] + stored[i]);
            row[i + 3] = static_cast<u8>(above[i + 3] + stored[i + 3]);
        }
    }
}

void ExtCopyBits(void* dst, unsigned dstStride, const void* palette, const void* indices, const void* alpha,
                 unsigned srcStride, unsigned width, unsigned height, PIXELORDER order) {
    u8 table[256][4];
    // Swapping in a local copy leaves the caller's palette alone and costs 256 swaps instead of
    // one per pixel. All 1024 bytes are read, even if the indices use few entries.
    std::memcpy(table, palette, sizeof(table));
    if (order == PIXELORDER_RGBA) {
        for (u8* entry : table) std::swap(entry[0], entry[2]);
    }
    u8* out = static_cast<u8*>(dst);
    const u8* index = static_cast<const u8*>(indices);
    const u8* alphas = static_cast<const u8*>(alpha);
    for (unsigned y = 0; y < height; ++y) {
        u8* row = out + static_cast<size_t>(y) * dstStride;
        const u8* indexRow = index + static_cast<size_t>(y) * srcStride;
        for (unsigned x = 0; x < width; ++x)
            std::memcpy(row + 4 * static_cast<size_t>(x), table[indexRow[x]], 4);
        if (alphas) {
            const u8* alphaRow = alphas + static_cast<size_t>(y) * srcStride;
            // Alpha is byte 3 in both orders, so the order does not matter here.
            for (unsigned x = 0; x < width; ++x) row[4 * static_cast<size_t>(x) + 3] = alphaRow[x];
        }
    }
}

}  // namespace rinto
