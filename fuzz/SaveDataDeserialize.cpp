// SaveData::Deserialize on arbitrary bytes (a plaintext that passed the digest). Whatever it
// accepts must serialise, read back equal, and serialise again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "base/BitStream.h"
#include "save/SaveData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rinto;
    std::vector<u8> bytes(data, data + size);
    BitStream in(&bytes, 0);
    auto read = std::make_unique<SaveData>();
    if (!read->Deserialize(in)) return 0;

    std::vector<u8> first;
    BitStream out(&first, 0);
    if (!read->Serialize(out)) std::abort();
    BitStream back(&first, 0);
    auto again = std::make_unique<SaveData>();
    if (!again->Deserialize(back) || !(*again == *read)) std::abort();
    std::vector<u8> second;
    BitStream outAgain(&second, 0);
    if (!again->Serialize(outAgain) || second != first) std::abort();
    return 0;
}
