// Streams bytes of any length through NazoCrypt in 16-byte blocks with PKCS#7 padding, so the
// ciphertext is always a whole number of blocks and one block longer than a block-aligned
// plaintext. Input and output may arrive and leave in pieces of any size.
//
// Not thread-safe; one instance per stream.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"
#include "storage/NazoCrypt.h"

namespace rinto {

class Cipher {
public:
    // The caller's window on both sides. Update consumes from `in` and produces into `out`,
    // advancing the pointers, decreasing the free counts and increasing the totals.
    struct Stream {
        const u8* in = nullptr;
        size_t inBytes = 0;  // remaining input
        u64 inTotal = 0;
        u8* out = nullptr;
        size_t outBytes = 0;  // free output space
        u64 outTotal = 0;
    };

    enum Phase { PHASE_RUNNING = 0, PHASE_FINAL_BLOCK = 1, PHASE_FINISHED = 2 };

    void Initialize(const u8* key, u32 length, bool encrypt);

    // Moves as much as the stream allows. `final` says that the input given now is the end of the
    // data (padding is added or checked only then). True while output remains to be collected:
    // call again with fresh output space. False when finished or when more input is needed.
    //
    // Deciphering holds back the last whole block until it is known to be the last, so that its
    // padding can be removed; with a valid padding only the bytes before it are produced, with an
    // invalid one (a wrong key, damaged data) the whole block is. A ciphertext whose length is not
    // a multiple of 16 is completed with zero bytes.
    bool Update(Stream& stream, bool final);

    Phase GetPhase() const { return phase_; }

    // The whole of `in` at once, appended to `out`, through 1024-byte output windows.
    static void Apply(const u8* key, u32 keyLength, bool encrypt, const u8* in, size_t inBytes,
                      std::vector<u8>& out);

private:
    void Produce(bool last);

    NazoCrypt crypt_;
    bool encrypt_ = true;
    u8 input_[NazoCrypt::kBlockBytes] = {};
    u32 inputFill_ = 0;
    u8 output_[NazoCrypt::kBlockBytes] = {};
    u32 outputRead_ = 0;
    u32 outputValid_ = 0;
    Phase phase_ = PHASE_RUNNING;
};

}  // namespace rinto
