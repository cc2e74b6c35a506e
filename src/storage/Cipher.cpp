/*
 * Runs data of any length through a block cipher, with input and output windows of whatever size
 * the caller has. Update gathers input into one block, Produce turns it into an output block, and
 * Update copies that out before gathering more, so at most one block waits on each side.
 * Initialize must come first; Apply drives the whole cycle for data already in memory.
 */
#include "storage/Cipher.h"

#include <algorithm>
#include <cstring>

namespace rinto {

void Cipher::Initialize(const u8* key, u32 length, bool encrypt) {
    crypt_.Initialize(key, length);
    encrypt_ = encrypt;
    inputFill_ = 0;
    outputRead_ = 0;
    outputValid_ = 0;
    phase_ = PHASE_RUNNING;
}

void Cipher::Produce(bool last) {
    constexpr u32 kBlock = NazoCrypt::kBlockBytes;
    outputRead_ = 0;
    outputValid_ = kBlock;
    if (encrypt_) {
        if (last) {
            // Three missing bytes are written as 3, 3, 3. Full blocks have gone out earlier, so
            // the pad is at least 1, and data ending on a block boundary gains a whole block.
            const u8 pad = static_cast<u8>(kBlock - inputFill_);
            std::memset(input_ + inputFill_, pad, pad);
        }
        crypt_.Encrypt(output_, input_);
    } else {
        if (last) std::memset(input_ + inputFill_, 0, kBlock - inputFill_);
        crypt_.Decrypt(output_, input_);
        if (last) {
            const u8 pad = output_[kBlock - 1];
            bool valid = pad >= 1 && pad <= kBlock;
            // A pad above the block size makes the start index wrap, but `valid` is then false and
            // the loop does not run. When the check fails, the whole block is passed on.
            for (u32 i = kBlock - pad; valid && i < kBlock; ++i) valid = output_[i] == pad;
            if (valid) outputValid_ = kBlock - pad;
        }
    }
    inputFill_ = 0;
    if (last) phase_ = PHASE_FINAL_BLOCK;
}

bool Cipher::Update(Stream& stream, bool final) {
    constexpr u32 kBlock = NazoCrypt::kBlockBytes;
    for (;;) {
        if (outputRead_ < outputValid_) {
            const size_t n = std::min<size_t>(outputValid_ - outputRead_, stream.outBytes);
            if (n > 0) std::memcpy(stream.out, output_ + outputRead_, n);
            stream.out += n;
            stream.outBytes -= n;
            stream.outTotal += n;
            outputRead_ += static_cast<u32>(n);
            // True asks for more output room; false means that more input is needed or the data
            // has ended.
            if (outputRead_ < outputValid_) return true;
        }
        if (phase_ == PHASE_FINAL_BLOCK) phase_ = PHASE_FINISHED;
        if (phase_ == PHASE_FINISHED) return false;

        const size_t n = std::min<size_t>(kBlock - inputFill_, stream.inBytes);
        if (n > 0) {
            std::memcpy(input_ + inputFill_, stream.in, n);
            stream.in += n;
            stream.inBytes -= n;
            stream.inTotal += n;
            inputFill_ += static_cast<u32>(n);
        }
        // When deciphering, a full block waits until more input follows it, because only the last
        // block has its padding removed.
        if (inputFill_ == kBlock && (encrypt_ || stream.inBytes > 0)) {
            Produce(false);
            continue;
        }
        if (!final) return false;
        // The input is exhausted and this is the end of the data.
        if (!encrypt_ && inputFill_ == 0) {
            // Only an empty ciphertext gets here: every other ends with a held-back block.
            phase_ = PHASE_FINISHED;
            return false;
        }
        Produce(true);
    }
}

void Cipher::Apply(const u8* key, u32 keyLength, bool encrypt, const u8* in, size_t inBytes,
                   std::vector<u8>& out) {
    Cipher cipher;
    cipher.Initialize(key, keyLength, encrypt);
    Stream stream;
    stream.in = in;
    stream.inBytes = inBytes;
    // At most one block more than the input when enciphering; never more when deciphering
    // (a zero-completed last block adds less than one block).
    out.reserve(out.size() + inBytes + NazoCrypt::kBlockBytes);
    u8 window[1024];
    bool more = true;
    while (more) {
        stream.out = window;
        stream.outBytes = sizeof(window);
        // All the input is in the stream from the start, so every call can be final; `stream`
        // carries the position from one call to the next.
        more = cipher.Update(stream, true);
        out.insert(out.end(), window, stream.out);
    }
}

}  // namespace rinto
