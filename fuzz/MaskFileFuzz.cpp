// Masks are downloaded: any bytes must give a mask read from inside the file, with an allocation
// that the file's own size bounds, and exactly width x height values for the texture upload.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "graphics/MaskFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rinto::MaskFile mask;
    if (!mask.Parse(data, size)) return 0;
    if (mask.GetPixels().size() != size_t(mask.GetWidth()) * mask.GetHeight()) __builtin_trap();
    return 0;
}
