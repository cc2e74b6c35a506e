// The pixel encodings shared by atlases and picture blocks, decoded into rows of four bytes per
// pixel: B, G, R, A as the files store them, or R, G, B, A for a texture that takes that order
// (TextureFormat). The caller guarantees that every row read and written lies inside its
// buffers; source and destination must not overlap. Thread-safe.
#pragma once

namespace rinto {

// The byte order of the decoded pixels.
enum PIXELORDER {
    PIXELORDER_BGRA,  // the files' own
    PIXELORDER_RGBA,  // red and blue swapped
};

// Copies `rows` rows of `bytesPerRow` bytes.
void CopyBits(void* dst, unsigned dstStride, const void* src, unsigned srcStride, unsigned bytesPerRow,
              unsigned rows);

// Row 0 of `src` (width x 4 bytes) as is; every later row is stored as the byte-wise difference
// (modulo 256) from the decoded row above it.
void DiffCopyBits(void* dst, unsigned dstStride, const void* src, unsigned srcStride, unsigned width,
                  unsigned height, PIXELORDER order = PIXELORDER_BGRA);

// Pixel (x, y) is the 4-byte entry of the 256-entry `palette` chosen by indices[y * srcStride + x];
// with a non-null `alpha` its alpha byte is replaced by alpha[y * srcStride + x].
void ExtCopyBits(void* dst, unsigned dstStride, const void* palette, const void* indices, const void* alpha,
                 unsigned srcStride, unsigned width, unsigned height, PIXELORDER order = PIXELORDER_BGRA);

}  // namespace rinto
