/*
 * Converts a glyph record's ten header bytes to and from a GlyphHeader one field at a time, so
 * struct padding and the machine's byte order do not matter. Both directions must keep the same
 * positions.
 */
#include "graphics/FontFile.h"

namespace rinto {

FontFile::GlyphHeader FontFile::ReadGlyphHeader(const u8* p) {
    GlyphHeader header;
    // The cast restores the sign: byte 0xFE is -2.
    header.bearingX = static_cast<s8>(p[0]);
    header.bearingY = static_cast<s8>(p[1]);
    header.boxWidth = p[2];
    header.boxHeight = p[3];
    header.advance = p[4];
    header.reserved = p[5];
    header.bitmapWidth = p[6];
    header.bitmapHeight = p[7];
    header.compressedBytes = ReadU16(p + 8);
    return header;
}

void FontFile::WriteGlyphHeader(const GlyphHeader& header, u8* p) {
    p[0] = static_cast<u8>(header.bearingX);
    p[1] = static_cast<u8>(header.bearingY);
    p[2] = header.boxWidth;
    p[3] = header.boxHeight;
    p[4] = header.advance;
    p[5] = header.reserved;
    p[6] = header.bitmapWidth;
    p[7] = header.bitmapHeight;
    WriteU16(p + 8, header.compressedBytes);
}

}  // namespace rinto
