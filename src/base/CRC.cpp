#include "base/CRC.h"

#include <array>

namespace rinto {
namespace {

// Slicing by sixteen: table k gives the CRC of a byte followed by k zero bytes, so sixteen
// bytes are folded in per step with independent lookups.
using CRCTables = std::array<std::array<u32, 256>, 16>;

constexpr CRCTables MakeCRCTables() {
    CRCTables t{};
    for (u32 i = 0; i < 256; ++i) {
        u32 c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (u32 i = 0; i < 256; ++i) {
        for (int k = 1; k < 16; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
    return t;
}

constexpr CRCTables kCRC = MakeCRCTables();

inline u32 Load32(const u8* b) {
    return u32(b[0]) | u32(b[1]) << 8 | u32(b[2]) << 16 | u32(b[3]) << 24;
}

}  // namespace

u32 CalcCRC(const void* p, u32 len, u32 crc) {
    const u8* b = static_cast<const u8*>(p);
    u32 c = ~crc;
    for (; len >= 16; len -= 16, b += 16) {
        // Assembled byte by byte, so the result does not depend on the host's byte order.
        const u32 w0 = c ^ Load32(b);
        const u32 w1 = Load32(b + 4);
        const u32 w2 = Load32(b + 8);
        const u32 w3 = Load32(b + 12);
        c = kCRC[15][w0 & 0xFF] ^ kCRC[14][(w0 >> 8) & 0xFF] ^ kCRC[13][(w0 >> 16) & 0xFF] ^
            kCRC[12][w0 >> 24] ^ kCRC[11][w1 & 0xFF] ^ kCRC[10][(w1 >> 8) & 0xFF] ^
            kCRC[9][(w1 >> 16) & 0xFF] ^ kCRC[8][w1 >> 24] ^ kCRC[7][w2 & 0xFF] ^ kCRC[6][(w2 >> 8) & 0xFF] ^
            kCRC[5][(w2 >> 16) & 0xFF] ^ kCRC[4][w2 >> 24] ^ kCRC[3][w3 & 0xFF] ^ kCRC[2][(w3 >> 8) & 0xFF] ^
            kCRC[1][(w3 >> 16) & 0xFF] ^ kCRC[0][w3 >> 24];
    }
    for (; len > 0; --len) c = kCRC[0][(c ^ *b++) & 0xFF] ^ (c >> 8);
    return ~c;
}

}  // namespace rinto
