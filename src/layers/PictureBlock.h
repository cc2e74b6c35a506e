// One picture block record of a ".pic" or ".bup" file, read without GL: the header, the
// rectangles worth drawing and the decoding of the pixel data into B, G, R, A rows. The layers'
// block upload, the content tool's inspector and its writer share it, so every bound check on
// these downloaded records lives here once.
//
// Record (little-endian): u16 flags (bit 1 palette pixels; bit 0 with bit 1: no alpha plane),
// u16 opaque rectangles, u16 translucent rectangles, u16 count of 16-bit words skipped after the
// rectangles, i16 origin x, i16 origin y, u16 texture width, u16 texture height, u32 compressed
// bytes (0 = stored), then the rectangles (x0, y0, x1, y1 as u16, opaque ones first), the
// skipped words and the pixel data. The texture holds a one-pixel margin on its left and top.
//
// Thread-safe for reading; the object refers to the caller's bytes, which must outlive it.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"
#include "graphics/PixelCopy.h"

namespace rinto {

class PictureBlock {
public:
    static constexpr u32 kHeaderBytes = 20;
    static constexpr u32 kRectBytes = 8;
    static constexpr u32 kPaletteBytes = 256 * 4;
    // Six 16-bit indices per rectangle must stay addressable.
    static constexpr u32 kMaxRects = 0xFFFF / 6;
    // LZSS2 offset bits of compressed pixel data.
    static constexpr u32 kOffsetBits = 12;

    enum : u16 {
        FLAG_NO_ALPHA_PLANE = 1,  // with FLAG_PALETTE
        FLAG_PALETTE = 2,
    };

    struct Rect16 {
        u16 x0 = 0;
        u16 y0 = 0;
        u16 x1 = 0;
        u16 y1 = 0;
    };

    // Row stride of palette indices and of the alpha plane: width rounded up to a multiple of 4.
    static u32 IndexStride(u32 width) { return (width + 3) & ~3u; }
    // Bytes the pixel data need once decompressed (or as stored).
    static u64 StoredBytes(u16 flags, u32 width, u32 height);
    // What a compressed direct block decodes into: rows rounded up to 16 bytes.
    static u64 DecodeBufferBytes(u16 flags, u32 width, u32 height);

    // Reads the record at the start of `record`; `recordBytes` is what the file holds from there
    // on. False with a log line when the header, the rectangles, the skipped words or the pixel
    // data run past it, when a block with rectangles has no texture area or more than kMaxRects,
    // when compressed data are too short to ever fill the texture, and when their decode buffer
    // would pass 4 GiB.
    bool Open(const void* record, size_t recordBytes);
    // Open() on the record at `offset` of a whole file of `fileBytes` bytes; also false, with a
    // log line naming `fileKind`, when the offset lies outside the file.
    bool OpenInFile(const u8* file, u32 fileBytes, u32 offset, const char* fileKind);

    u16 GetFlags() const { return flags_; }
    bool IsPalette() const { return (flags_ & FLAG_PALETTE) != 0; }
    bool HasAlphaPlane() const { return IsPalette() && (flags_ & FLAG_NO_ALPHA_PLANE) == 0; }
    u32 GetOpaqueCount() const { return opaqueCount_; }
    u32 GetTranslucentCount() const { return translucentCount_; }
    u32 GetRectCount() const { return opaqueCount_ + translucentCount_; }
    // Opaque rectangles first; `index` < GetRectCount().
    Rect16 GetRect(u32 index) const;
    s16 GetOriginX() const { return originX_; }
    s16 GetOriginY() const { return originY_; }
    u32 GetWidth() const { return width_; }
    u32 GetHeight() const { return height_; }
    u32 GetCompressedBytes() const { return compressedBytes_; }
    // Bytes of the whole record, pixel data included.
    size_t GetRecordBytes() const { return pixelOffset_ + pixelBytes_; }

    // Decodes the texture into `pixels` (width x 4 x height bytes, top row first, in `order`). `scratch`
    // holds the decompressed data and only grows, so one pair of buffers serves a whole file. False with a
    // log line when the data decompress to less than the texture needs, overflow the decode buffer or refer
    // before their start; a block without rectangles decodes to nothing and succeeds.
    bool Decode(std::vector<u8>& scratch, std::vector<u8>& pixels, PIXELORDER order = PIXELORDER_BGRA) const;

private:
    const u8* record_ = nullptr;
    u16 flags_ = 0;
    u32 opaqueCount_ = 0;
    u32 translucentCount_ = 0;
    s16 originX_ = 0;
    s16 originY_ = 0;
    u32 width_ = 0;
    u32 height_ = 0;
    u32 compressedBytes_ = 0;
    size_t pixelOffset_ = 0;
    size_t pixelBytes_ = 0;
};

}  // namespace rinto
