/*
 * Floats are converted to 16-bit halves and the raw bits compared, which tells -0 from 0 and
 * exposes any rounding. The table covers normal values, overflow to infinity, subnormals and
 * underflow, and NaN is checked apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Half.h"

namespace rinto {
namespace {

TEST(HalfTest, ConvertsByTruncation) {
    struct Case {
        float value;
        u16 half;
    };
    // The value 1 has the biased exponent 15, and 15 << 10 is 0x3C00. Adding 1/1024 + 1/4096 makes
    // 1.25 mantissa steps, of which 1 is kept. Below the smallest subnormal, 2 to the power -24,
    // the result is a zero that keeps its sign.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {65504.0f, 0x7BFF},
        {65536.0f, 0x7C00},
        {65519.0f, 0x7BFF},  // would round up to infinity; truncated
        {1.0f + 1.0f / 1024.0f + 1.0f / 4096.0f, 0x3C01},
        {1e-8f, 0x0000},
        {-1e-8f, 0x8000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {std::ldexp(1.0f, -14), 0x0400},  // smallest normal
        {std::ldexp(1.0f, -15), 0x0200},  // subnormals
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -25), 0x0000},
        {std::ldexp(3.0f, -24), 0x0003},
        {1e30f, 0x7C00},
        {-1e30f, 0xFC00},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ToHalf(c.value), c.half);
    }
    // NaN keeps its top mantissa bits, so it stays a NaN.
    const u16 nan = ToHalf(std::numeric_limits<float>::quiet_NaN());
    // All exponent bits set with a nonzero mantissa is a NaN; a zero mantissa would turn it into
    // infinity.
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x03FF, 0);
}

}  // namespace
}  // namespace rinto
