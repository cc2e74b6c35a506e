// Layout of the ".fnt" bitmap font, shared by the runtime's reader (Font) and the font builder of
// rinto-tool. All fields are little-endian.
//
//   0      4 bytes   magic "FNT1"           (written by the builder, not read by the runtime)
//   4      u16       version 1              (ditto)
//   6      u16       pixel size it was rendered at (ditto)
//   8      u32       number of glyphs       (ditto)
//   12     u16       ascent, font pixels
//   14     u16       descent, font pixels
//   16     65536 × u32 offset of each code point's glyph record from the file start; 0 = none
//   262160 glyph records
//
// A glyph record is a 10-byte header followed by four coverage bitmaps W × H, W/2 × H/2, W/4 × H/4
// and W/8 × H/8 (integer halving), stored as they are or LZSS2-coded with 10 offset bits.
#pragma once

#include "base/Types.h"

namespace rinto {

class FontFile {
public:
    static constexpr char kMagic[4] = {'F', 'N', 'T', '1'};
    static constexpr u16 kVersion = 1;
    static constexpr u32 kAscentOffset = 12;
    static constexpr u32 kDescentOffset = 14;
    static constexpr u32 kOffsetTableOffset = 16;
    static constexpr u32 kCodeCount = 0x10000;
    static constexpr u32 kOffsetTableBytes = kCodeCount * 4;
    static constexpr u32 kRecordsOffset = kOffsetTableOffset + kOffsetTableBytes;
    static constexpr u32 kGlyphHeaderBytes = 10;
    static constexpr u32 kLevelCount = 4;
    static constexpr u32 kLzssOffsetBits = 10;

    struct GlyphHeader {
        s8 bearingX = 0;  // pen position to the left of the glyph box
        s8 bearingY = 0;  // baseline up to the top of the glyph box
        u8 boxWidth = 0;
        u8 boxHeight = 0;
        u8 advance = 0;
        u8 reserved = 0;
        u8 bitmapWidth = 0;  // the box sits in the top-left corner of the bitmap
        u8 bitmapHeight = 0;
        u16 compressedBytes = 0;  // 0: the levels are stored uncompressed
    };

    // Bytes of all four coverage levels of a W × H bitmap.
    static u32 LevelBytes(u32 width, u32 height) {
        return width * height + width * height / 4 + width * height / 16 + width * height / 64;
    }
    // Bytes of level `level` alone (integer halving of each side).
    static u32 LevelSize(u32 width, u32 height, u32 level) { return (width >> level) * (height >> level); }

    // `p` points at kGlyphHeaderBytes readable bytes.
    static GlyphHeader ReadGlyphHeader(const u8* p);
    static void WriteGlyphHeader(const GlyphHeader& header, u8* p);

    static u16 ReadU16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
    static u32 ReadU32(const u8* p) {
        return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
               static_cast<u32>(p[3]) << 24;
    }
    static void WriteU16(u8* p, u16 value) {
        p[0] = static_cast<u8>(value);
        p[1] = static_cast<u8>(value >> 8);
    }
    static void WriteU32(u8* p, u32 value) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(value >> (8 * i));
    }
};

}  // namespace rinto
