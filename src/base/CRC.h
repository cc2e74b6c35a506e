// CRC-32 (reflected polynomial 0xEDB88320, the one of zlib and PNG).
#pragma once

#include "base/Types.h"

namespace rinto {

// Continues the CRC `crc` of earlier bytes over len more bytes: CalcCRC(p, n, 0) is the usual
// CRC-32 of the bytes, and CalcCRC(b, m, CalcCRC(a, n, 0)) the CRC of a followed by b.
u32 CalcCRC(const void* p, u32 len, u32 crc);

}  // namespace rinto
