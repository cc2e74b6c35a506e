// The ".msk" transition mask: a greyscale picture whose values say when each pixel changes
// (0 first, 255 last). GL-free, so the tool and the tests read masks through the same code.
//
// Layout, little-endian: bytes 0-11 free for a signature (MaskFile::kSignature when written by
// rinto-tool), u16 width at 12, u16 height at 14, u32 compressed size at 16 (0 = stored), bytes
// 20-31 free, then height rows of `stride` bytes, LZSS2-coded with 12 offset bits when the
// compressed size is not 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rinto {

class MaskFile {
public:
    static constexpr size_t kHeaderBytes = 32;
    static constexpr char kSignature[8] = {'M', 'S', 'K', '1', 0, 0, 0, 0};
    static constexpr uint32_t kOffsetBits = 12;

    // Rows of the file are padded to a multiple of 16 bytes.
    static constexpr unsigned Stride(unsigned width) { return (width + 15) & ~15u; }

    // False, with a log line, when the header, the sizes or the pixel data do not fit.
    // Thread-safe.
    bool Parse(const void* data, size_t size);

    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }
    // width x height values, tightly packed, top row first.
    const std::vector<uint8_t>& GetPixels() const { return pixels_; }

private:
    unsigned width_ = 0;
    unsigned height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace rinto
