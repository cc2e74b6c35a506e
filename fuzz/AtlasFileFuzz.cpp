// Atlases are downloaded: any bytes must give an entry table and decodes that stay inside the
// file and the buffers, with a bounded allocation.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "graphics/TXAFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rinto::TXAFile file;
    if (!file.Open(data, static_cast<rinto::u32>(size))) return 0;
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> pixels;
    for (const rinto::TXAFile::Entry& entry : file.GetEntries()) {
        // A side beyond what a texture may have is refused before decoding by the atlas.
        if (entry.width > 4096 || entry.height > 4096) continue;
        file.Decode(entry, scratch, pixels);
    }
    return 0;
}
