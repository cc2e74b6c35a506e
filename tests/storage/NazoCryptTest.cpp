/*
 * Pins down NazoCrypt's output for a fixed key and two 16-byte blocks, then checks that decryption
 * restores the input. The cipher object carries state from one block to the next, so blocks must
 * be processed in order and each direction starts from a freshly initialized object. One test uses
 * separate buffers and the other overwrites its input, and both must reach the same ciphertext.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/NazoCrypt.h"

namespace rinto {
namespace {

// Takes two digits at a time, so "ae4a" gives {0xae, 0x4a}. An odd last digit is dropped, and
// std::stoi throws if a pair does not start with a hex digit.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A character list rather than a string literal, so sizeof gives 5 with no terminating zero.
const uint8_t kKey[] = {'r', 'i', 'n', 't', 'o'};

// Two blocks 00..1f keyed with "rinto": the second block depends on the first one's ciphertext.
TEST(NazoCryptTest, KnownBlocksChainOnCiphertext) {
    const std::vector<uint8_t> expected =
        FromHex("ae4ae49760f5513554d0d3c11ef78c74db9d10118f348f1214ab8f5e57a88a9d");
    uint8_t plain[32];
    for (int i = 0; i < 32; ++i) plain[i] = static_cast<uint8_t>(i);

    NazoCrypt encoder;
    encoder.Initialize(kKey, sizeof(kKey));
    uint8_t cipher[32];
    encoder.Encrypt(cipher, plain);
    encoder.Encrypt(cipher + 16, plain + 16);
    EXPECT_EQ(std::vector<uint8_t>(cipher, cipher + 32), expected);

    NazoCrypt decoder;
    decoder.Initialize(kKey, sizeof(kKey));
    uint8_t back[32];
    decoder.Decrypt(back, cipher);
    decoder.Decrypt(back + 16, cipher + 16);
    EXPECT_EQ(0, std::memcmp(back, plain, 32));
}

// Callers transform in place; the state must come from the ciphertext, not the overwritten block.
TEST(NazoCryptTest, InPlaceMatchesSeparateBuffers) {
    uint8_t block[32];
    for (int i = 0; i < 32; ++i) block[i] = static_cast<uint8_t>(i);
    NazoCrypt encoder;
    encoder.Initialize(kKey, sizeof(kKey));
    encoder.Encrypt(block, block);
    encoder.Encrypt(block + 16, block + 16);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 32),
              FromHex("ae4ae49760f5513554d0d3c11ef78c74db9d10118f348f1214ab8f5e57a88a9d"));

    NazoCrypt decoder;
    decoder.Initialize(kKey, sizeof(kKey));
    decoder.Decrypt(block, block);
    // By now the first block's ciphertext has been overwritten with plaintext, so this call
    // succeeds only if the object kept its own copy of what it needs.
    decoder.Decrypt(block + 16, block + 16);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(block[i], i);
}

}  // namespace
}  // namespace rinto
