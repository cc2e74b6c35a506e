// The ".txa" texture-archive layout, read without GL: the header, the entry table and the
// decoding of one entry into B, G, R, A rows. TXA4 builds its textures through it and the
// content tool's inspector uses it too, so every bound check lives here once.
//
// File (little-endian): 12 bytes the reader ignores (the writer puts "TXA4", a version and the
// file size there), u32 flags (bit 0: palette pixels), u32 entry count, u32 decode-buffer bytes
// (at least the largest decompressed entry), 8 spare bytes, then the entries back to back:
// u16 entry bytes, u16 sprite index, u16 width, u16 height, u32 data offset from the start of the
// file, u32 compressed bytes (0 = stored), the name zero-terminated (at most 31 characters).
// Entries are in ascending strcmp order of their names.
//
// Thread-safe for reading; the object refers to the caller's bytes, which must outlive it.
#pragma once

#include <string>
#include <vector>

#include "base/Types.h"
#include "graphics/PixelCopy.h"

namespace rinto {

class TXAFile {
public:
    static constexpr u32 kHeaderBytes = 32;
    static constexpr u32 kEntryHeaderBytes = 16;
    static constexpr u32 kMaxNameChars = 31;
    static constexpr u32 kFlagPalette = 1;
    static constexpr u32 kPaletteBytes = 256 * 4;
    // LZSS2 offset bits of compressed entries.
    static constexpr u32 kOffsetBits = 12;
    // What the writer stores in the bytes the reader skips.
    static constexpr char kMagic[4] = {'T', 'X', 'A', '4'};
    static constexpr u32 kVersion = 1;

    struct Entry {
        char name[kMaxNameChars + 1] = {};
        u32 index = 0;
        u32 width = 0;
        u32 height = 0;
        u32 offsetBytes = 0;
        u32 compressedBytes = 0;
    };

    // Row stride of the index bytes of a palette entry: width rounded up to a multiple of 4.
    static u32 IndexStride(u32 width) { return (width + 3) & ~3u; }
    // Bytes of an entry's pixel data once decompressed.
    static u64 StoredBytes(bool palette, u32 width, u32 height);

    // Reads the header and the entry table. False with a log line when the header is missing.
    // An entry record that is cut off, too short or whose name is unterminated ends the table
    // there with a log line; GetDeclaredCount then exceeds the entries read.
    bool Open(const void* data, u32 sizeBytes);

    bool IsPalette() const { return (flags_ & kFlagPalette) != 0; }
    u32 GetFlags() const { return flags_; }
    u32 GetDeclaredCount() const { return declaredCount_; }
    u32 GetDecodeBufferBytes() const { return decodeBufferBytes_; }
    // In file order.
    const std::vector<Entry>& GetEntries() const { return entries_; }

    // Decodes `entry` into `pixels` (width x 4 x height bytes, top row first, in `order`). `scratch` holds
    // the decompressed data and only grows, so one pair of buffers serves a whole file. False
    // with a log line naming the entry when its data lie outside the file, need more than the
    // header's decode buffer or do not decompress to their full size.
    bool Decode(const Entry& entry, std::vector<u8>& scratch, std::vector<u8>& pixels,
                PIXELORDER order = PIXELORDER_BGRA) const;

private:
    const u8* data_ = nullptr;
    u32 size_ = 0;
    u32 flags_ = 0;
    u32 declaredCount_ = 0;
    u32 decodeBufferBytes_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace rinto
