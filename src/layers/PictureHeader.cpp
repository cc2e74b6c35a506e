/*
 * Converts the shared header between its byte layout and the struct, one byte at a time, so
 * neither alignment nor the byte order of the machine matters. Read and Write must use the same
 * offsets, 12 to 23, for a header to survive a round trip.
 */
#include "layers/PictureHeader.h"

#include <cstring>

namespace rinto {
namespace {

u16 ReadU16(const u8* p) {
    return static_cast<u16>(p[0] | p[1] << 8);
}
u32 ReadU32(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

void WriteU16(u8* p, u32 v) {
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}
// Low half first: 0x12345678 is stored as 78 56 34 12.
void WriteU32(u8* p, u32 v) {
    WriteU16(p, v & 0xFFFF);
    WriteU16(p + 2, v >> 16);
}

}  // namespace

PictureHeader PictureHeader::Read(const u8* p) {
    PictureHeader header;
    header.anchorX = static_cast<s16>(ReadU16(p + 12));
    header.anchorY = static_cast<s16>(ReadU16(p + 14));
    header.width = ReadU16(p + 16);
    header.height = ReadU16(p + 18);
    header.extra = ReadU32(p + 20);
    return header;
}

void PictureHeader::Write(u8* p, const char (&magic)[4], u32 version, u32 fileBytes) const {
    std::memcpy(p, magic, 4);
    WriteU32(p + 4, version);
    WriteU32(p + 8, fileBytes);
    // A negative anchor keeps its bit pattern: -1 is written as FF FF, and the s16 cast in Read
    // turns it back into -1.
    WriteU16(p + 12, u16(anchorX));
    WriteU16(p + 14, u16(anchorY));
    WriteU16(p + 16, width);
    WriteU16(p + 18, height);
    WriteU32(p + 20, extra);
}

}  // namespace rinto
