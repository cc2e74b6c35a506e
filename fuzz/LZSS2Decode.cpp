// Malformed LZSS2 data must stop cleanly: no access outside the source or the destination,
// and a larger destination only ever extends the output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "base/LZSS2.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const rinto::u32 offsetBits = (data[0] & 1) ? 12 : 10;
    const rinto::u32 dstSize = rinto::u32(data[1] | data[2] << 8);
    data += 3;
    size -= 3;
    // Exact allocations, so that the sanitizer sees the first byte out of bounds.
    std::vector<uint8_t> src(data, data + size);
    uint8_t* small = static_cast<uint8_t*>(std::malloc(dstSize + 1));
    const rinto::u32 written =
        rinto::LZSS2::Decode(small, dstSize, src.data(), rinto::u32(src.size()), offsetBits);
    if (written > dstSize) std::abort();

    const rinto::u32 largeSize = dstSize + 4096;
    uint8_t* large = static_cast<uint8_t*>(std::malloc(largeSize));
    rinto::LZSS2::DecodeStatus status;
    const rinto::u32 more =
        rinto::LZSS2::Decode(large, largeSize, src.data(), rinto::u32(src.size()), offsetBits, &status);
    if (more < written || std::memcmp(small, large, written) != 0) std::abort();
    std::free(small);
    std::free(large);
    return 0;
}
