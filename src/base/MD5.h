// The MD5 message digest (RFC 1321). The save file's cipher derives its state from it.
#pragma once

#include "base/Types.h"

namespace rinto {

struct MD5State {
    u32 words[4];
    u64 totalBytes;
    u8 pending[64];
};

void md5_init(MD5State* state);
// Any number of calls, of any lengths; the digest is that of the concatenation. data may be
// null when n is 0.
void md5_append(MD5State* state, const void* data, u32 n);
// Writes the 16-byte digest. The state must be initialised again before further use.
void md5_finish(MD5State* state, u8 digest[16]);

}  // namespace rinto
