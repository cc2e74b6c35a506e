// The block transform under the save file's cipher: a 16-byte state that starts as the MD5 of the
// key and is replaced, after each block, by the MD5 of that block's ciphertext. A block is the
// plaintext XOR the state, so enciphering and deciphering chain on the ciphertext (cipher feedback
// with MD5 as the block function): one damaged ciphertext block garbles itself and the next one.
//
// Not thread-safe; one instance per stream.
#pragma once

#include "base/Types.h"

namespace rinto {

class NazoCrypt {
public:
    static constexpr u32 kBlockBytes = 16;

    // State = MD5(key[0 .. length)). A null key with length 0 is the MD5 of nothing.
    void Initialize(const u8* key, u32 length);

    // out and in are kBlockBytes each and may be the same block.
    void Encrypt(u8* out, const u8* in);
    void Decrypt(u8* out, const u8* in);

private:
    u8 state_[kBlockBytes] = {};
};

}  // namespace rinto
