/*
 * XORs each block with a state that the previous block left behind, so Initialize comes first and
 * blocks must pass in stream order.
 */
#include "storage/NazoCrypt.h"

#include <cstring>

#include "base/MD5.h"

namespace rinto {
namespace {

void Digest(u8* digest, const u8* data, u32 length) {
    MD5State md5;
    md5_init(&md5);
    md5_append(&md5, data, length);
    md5_finish(&md5, digest);
}

}  // namespace

void NazoCrypt::Initialize(const u8* key, u32 length) {
    Digest(state_, key, length);
}

void NazoCrypt::Encrypt(u8* out, const u8* in) {
    for (u32 i = 0; i < kBlockBytes; ++i) out[i] = in[i] ^ state_[i];
    // Hashes `out`, the ciphertext, which is right even when `in` is the same block and already
    // overwritten.
    Digest(state_, out, kBlockBytes);
}

void NazoCrypt::Decrypt(u8* out, const u8* in) {
    // `in` may alias `out`: keep the ciphertext for the next state.
    u8 cipher[kBlockBytes];
    std::memcpy(cipher, in, kBlockBytes);
    for (u32 i = 0; i < kBlockBytes; ++i) out[i] = cipher[i] ^ state_[i];
    Digest(state_, cipher, kBlockBytes);
}

}  // namespace rinto
