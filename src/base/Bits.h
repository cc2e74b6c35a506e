// Bit counting for the script machine's arithmetic.
#pragma once

#include "base/Types.h"

namespace rinto {

u32 BitCount(u32 x);
// 32 for 0.
u32 TrailingZeroCount(u32 x);

}  // namespace rinto
