#include "base/CRC.h"

#include <array>

namespace rinto {
namespace {

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so eight bytes
// are folded in per step with independent lookups.
using CRCTables = std::array<std::array<u32, 256>, 8>;

constexpr CRCTables MakeCRCTables() {
    CRCTables t{};
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (u32 i = 0; i < 256; ++i) {
        for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
    return t;
}

constexpr CRCTables kCRC = MakeCRCTables();

}  // namespace

u32 CalcCRC(const void* p, u32 len, u32 crc) {
    const u8* b = static_cast<const u8*>(p);
    u32 c = ~crc;
    for (; len >= 8; len -= 8, b += 8) {
        // Assembled byte by byte, so the result does not depend on the host's byte order.
        const u32 lo = c ^ (u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24);
        const u32 hi = u32(b[4]) | u32(b[5]) << 8 | u32(b[6]) << 16 | u32(b[7]) << 24;
        c = kCRC[7][lo & 0xFF] ^ kCRC[6][(lo >> 8) & 0xFF] ^ kCRC[5][(lo >> 16) & 0xFF] ^
            kCRC[4][lo >> 24] ^ kCRC[3][hi & 0xFF] ^ kCRC[2][(hi >> 8) & 0xFF] ^
            kCRC[1][(hi >> 16) & 0xFF] ^ kCRC[0][hi >> 24];
    }
    for (; len > 0; --len) c = kCRC[0][(c ^ *b++) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace rinto
