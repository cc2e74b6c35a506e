/*
 * Texts are hashed through the init, append and finish calls in pieces of several sizes, and the
 * digests compared as hexadecimal strings. The result must not depend on how the input was
 * divided.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/MD5.h"

namespace rinto {
namespace {

std::string Hex(const u8 digest[16]) {
    std::string out;
    // Two digits and the terminating zero that snprintf writes.
    char two[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof(two), "%02x", digest[i]);
        out += two;
    }
    return out;
}

std::string Digest(const std::string& text, size_t chunk) {
    MD5State state;
    md5_init(&state);
    // The last piece may be shorter than the rest. chunk must not be 0, or the loop would never
    // advance. An empty text skips the loop, so its digest comes from init and finish alone.
    for (size_t i = 0; i < text.size(); i += chunk) {
        const size_t n = std::min(chunk, text.size() - i);
        md5_append(&state, text.data() + i, u32(n));
        // An empty append between the pieces must leave the state alone and not read the null
        // pointer.
        md5_append(&state, nullptr, 0);
    }
    u8 digest[16];
    md5_finish(&state, digest);
    return Hex(digest);
}

// The test suite of RFC 1321, fed whole and in awkward pieces that straddle the 64-byte blocks.
TEST(MD5Test, MatchesReferenceDigests) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // Padding adds one marker byte and eight bytes of length. 55 bytes therefore just fill a
    // 64-byte block, 56 spill into a second one, and 64 need a whole block for the padding. The
    // million bytes are 8000000 bits, 0x7A1200.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding boundaries (digests from md5sum).
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        // Many blocks, and a bit length that takes three bytes.
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.size() << " bytes");
        // Pieces of 1000 pass every text but the longest in a single call. Pieces of 63 fall one
        // byte short of a block, so the block boundary moves through the pieces.
        for (size_t chunk : {size_t(1000), size_t(1), size_t(7), size_t(63)}) {
            EXPECT_EQ(Digest(c.text, chunk), c.digest) << "in pieces of " << chunk;
        }
    }
}

}  // namespace
}  // namespace rinto
