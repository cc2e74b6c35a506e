#include "base/Bits.h"

#include <array>

namespace rinto {
namespace {

constexpr std::array<u8, 256> MakeBitCounts() {
    std::array<u8, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = u8((i & 1) + t[i >> 1]);
    return t;
}

constexpr std::array<u8, 256> kBitCounts = MakeBitCounts();

}  // namespace

u32 BitCount(u32 x) {
    return u32(kBitCounts[x & 0xFF]) + kBitCounts[(x >> 8) & 0xFF] + kBitCounts[(x >> 16) & 0xFF] +
           kBitCounts[x >> 24];
}

// x & -x isolates the lowest set bit; one less is a mask of the zeros below it.
u32 TrailingZeroCount(u32 x) {
    return BitCount((x & (0u - x)) - 1);
}

}  // namespace rinto
