// Layout of a ROM2 archive, shared by the runtime's reader and the tool's writer. Every word is
// little-endian.
//
//   header (32 bytes): magic "ROM2", a word the reader ignores, indexSize, unit, 16 ignored bytes
//   index (indexSize bytes): directory blocks, the root at offset 0, each at a multiple of 16
//   data: each file at (entry word 1) x unit
//
// A directory block is a word `count`, `count` entries of three words, then the NUL-terminated
// names. Entry 0 is "." and entry 1 "..", the rest are sorted by strcmp of their names, which are
// Shift-JIS with ASCII letters in lower case.
#pragma once

#include "base/Types.h"

namespace rinto::rom {

inline constexpr char kMagic[4] = {'R', 'O', 'M', '2'};
inline constexpr u32 kHeaderBytes = 32;
inline constexpr u32 kHeaderIndexSizeOffset = 8;
inline constexpr u32 kHeaderUnitOffset = 12;

inline constexpr u32 kEntryBytes = 12;
inline constexpr u32 kBlockCountBytes = 4;
inline constexpr u32 kBlockAlignBytes = 16;
// Entries 0 and 1 are the directory itself and its parent; named entries start here.
inline constexpr u32 kFirstNamedEntry = 2;

// Entry word 0.
inline constexpr u32 kDirectoryFlag = 0x80000000u;
inline constexpr u32 kNameOffsetMask = 0x00FFFFFFu;

inline u32 ReadU32LE(const u8* p) {
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

inline void WriteU32LE(u8* p, u32 value) {
    p[0] = u8(value);
    p[1] = u8(value >> 8);
    p[2] = u8(value >> 16);
    p[3] = u8(value >> 24);
}

}  // namespace rinto::rom
