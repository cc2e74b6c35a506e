// The load path on arbitrary file contents: decipher, verify the digest, deserialise. Whatever
// is accepted must save again to a file that loads back the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "save/SaveData.h"
#include "save/SaveFile.h"

namespace {

const rinto::SaveFile::Key kKey = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                                   0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rinto;
    SaveData loaded;
    if (SaveFile::Decode(data, size, kKey, loaded) != SaveFile::RESULT_OK) return 0;
    std::vector<u8> file;
    if (!SaveFile::Encode(loaded, kKey, file)) std::abort();
    SaveData again;
    if (SaveFile::Decode(file.data(), file.size(), kKey, again) != SaveFile::RESULT_OK) std::abort();
    if (!(again == loaded)) std::abort();
    return 0;
}
