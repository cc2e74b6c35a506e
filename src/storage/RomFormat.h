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

#include <cstdint>

namespace rinto::rom {

inline constexpr char kMagic[4] = {'R', 'O', 'M', '2'};
inline constexpr uint32_t kHeaderBytes = 32;
inline constexpr uint32_t kHeaderIndexSizeOffset = 8;
inline constexpr uint32_t kHeaderUnitOffset = 12;

inline constexpr uint32_t kEntryBytes = 12;
inline constexpr uint32_t kBlockCountBytes = 4;
inline constexpr uint32_t kBlockAlignBytes = 16;
// Entries 0 and 1 are the directory itself and its parent; named entries start here.
inline constexpr uint32_t kFirstNamedEntry = 2;

// Entry word 0.
inline constexpr uint32_t kDirectoryFlag = 0x80000000u;
inline constexpr uint32_t kNameOffsetMask = 0x00FFFFFFu;

inline uint32_t ReadU32LE(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void WriteU32LE(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

}  // namespace rinto::rom
