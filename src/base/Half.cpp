#include "base/Half.h"

#include <array>
#include <cstring>

namespace rinto {
namespace {

// Indexed by sign and exponent: the result is base + (mantissa >> shift).
struct HalfTables {
    std::array<u16, 512> base;
    std::array<u8, 512> shift;
};

constexpr HalfTables MakeHalfTables() {
    HalfTables t{};
    for (int i = 0; i < 256; ++i) {
        const int e = i - 127;
        u16 base;
        u8 shift;
        if (e < -24) {
            base = 0x0000;
            shift = 24;
        } else if (e < -14) {
            // Subnormal: the implicit one lands at bit (e + 24) of the half mantissa.
            base = u16(0x0400 >> (-e - 14));
            shift = u8(-e - 1);
        } else if (e <= 15) {
            base = u16((e + 15) << 10);
            shift = 13;
        } else if (e < 128) {
            base = 0x7C00;
            shift = 24;
        } else {
            base = 0x7C00;
            shift = 13;
        }
        t.base[i] = base;
        t.base[i | 0x100] = u16(base | 0x8000);
        t.shift[i] = shift;
        t.shift[i | 0x100] = shift;
    }
    return t;
}

constexpr HalfTables kHalf = MakeHalfTables();

}  // namespace

u16 ToHalf(float value) {
    u32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    const u32 index = bits >> 23;
    return u16(kHalf.base[index] + ((bits & 0x007FFFFF) >> kHalf.shift[index]));
}

}  // namespace rinto
