// Float to 16-bit half float, for vertex data.
#pragma once

#include "base/Types.h"

namespace rinto {

// Truncates the mantissa (no rounding). Values too small for a subnormal give a signed zero,
// values too large infinity; infinity and NaN keep the top 10 mantissa bits, so a NaN whose
// payload lies only in the low bits comes out as infinity.
u16 ToHalf(float value);

}  // namespace rinto
