/*
 * Checks the SHA-256 code against known digests, through its three ways in: incremental updates,
 * hex text and whole files. The helper Digest feeds a byte vector in pieces of a given size, so
 * one table of inputs can be run with several piece sizes and must give the same digest each time.
 * The hex and file tests reuse the digest of "abc" from that table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/SHA256.h"
#include "support/TempDir.h"

namespace rinto {
namespace {

// The last piece may be shorter than chunk, and empty input reaches Finish without an Update. A
// chunk of 0 would never advance the loop.
std::string Digest(const std::vector<u8>& bytes, size_t chunk) {
    SHA256 sha;
    for (size_t i = 0; i < bytes.size(); i += chunk) {
        sha.Update(bytes.data() + i, std::min(chunk, bytes.size() - i));
        // An empty update with a null pointer between pieces must leave the state as it was.
        sha.Update(nullptr, 0);
    }
    return SHA256::ToHex(sha.Finish());
}

std::vector<u8> Bytes(const std::string& text) {
    return std::vector<u8>(text.begin(), text.end());
}

// The standard's examples, and lengths on both sides of the padding boundaries (55/56 bytes
// leave room for the length in the same block or not), each fed whole and in pieces that
// straddle the 64-byte blocks.
TEST(SHA256Test, MatchesReferenceDigests) {
    std::vector<u8> pattern(120);
    // The bytes wrap at 256 but do not repeat within the 120, so a lost or misplaced byte changes
    // the digest.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = u8(i * 7 + 3);
    auto prefix = [&](size_t n) { return std::vector<u8>(pattern.begin(), pattern.begin() + long(n)); };
    struct Case {
        std::vector<u8> bytes;
        const char* digest;
    };
    // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 just fits a block, 56 needs a
    // second one. The lengths 119 and 120 repeat this one block later.
    const Case cases[] = {
        {{}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {Bytes("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::vector<u8>(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {prefix(55), "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
        {prefix(56), "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
        {prefix(63), "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
        {prefix(64), "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
        {prefix(65), "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
        {prefix(119), "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
        {prefix(120), "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes");
        for (size_t chunk : {size_t(1000000), size_t(1), size_t(13), size_t(64), size_t(100)}) {
            // The million-byte input is skipped for pieces of 1 and 13, which would take a million
            // and 76,924 rounds.
            if (chunk < 64 && c.bytes.size() > 100000) continue;
            EXPECT_EQ(Digest(c.bytes, chunk), c.digest) << "in pieces of " << chunk;
        }
    }
}

TEST(SHA256Test, HexRoundTripsAndRejectsMalformedText) {
    const std::string hex = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    SHA256::Digest digest{};
    ASSERT_TRUE(SHA256::FromHex(hex, digest));
    EXPECT_EQ(SHA256::ToHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // In turn: empty, one digit short, one digit long, and the right length with a character that
    // is no hex digit.
    for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "g" + hex.substr(1)}) {
        // A failed parse must leave the output as it was, so it starts from a known digest and is
        // compared afterwards.
        SHA256::Digest untouched = digest;
        EXPECT_FALSE(SHA256::FromHex(bad, untouched)) << bad;
        EXPECT_EQ(untouched, digest);
    }
}

TEST(SHA256Test, DigestsWholeFilesAndFailsOnFolders) {
    const test::TempDir dir("rinto-sha256");
    const std::string path = (dir / "abc").string();
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("abc", file);
    // Closing flushes the three bytes to the disk; before that OfFile could find the file empty.
    std::fclose(file);
    SHA256::Digest digest{};
    ASSERT_TRUE(SHA256::OfFile(path, digest));
    EXPECT_EQ(SHA256::ToHex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_FALSE(SHA256::OfFile((dir / "missing").string(), digest));
    // On Linux a folder can be opened for reading and fails at the first read, so this is another
    // path than a missing file.
    EXPECT_FALSE(SHA256::OfFile(dir.path().string(), digest));
}

}  // namespace
}  // namespace rinto
