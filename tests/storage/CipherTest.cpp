#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/Cipher.h"

namespace rinto {
namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t kOtherKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};

Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

Bytes Pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

Bytes Transform(const uint8_t* key, bool encrypt, const Bytes& in) {
    Bytes out;
    Cipher::Apply(key, 16, encrypt, in.data(), in.size(), out);
    return out;
}

// Feeds the input in pieces of `inStep` bytes and collects the output through windows of
// `outStep` bytes, as a caller with small buffers would. `final` comes with the last piece, or
// with an empty call after it when `emptyFinal` is set (the end of the data learnt late).
Bytes RunInPieces(const uint8_t* key, bool encrypt, const Bytes& in, size_t inStep, size_t outStep,
                  bool emptyFinal = false) {
    Cipher cipher;
    cipher.Initialize(key, 16, encrypt);
    Cipher::Stream stream;
    Bytes out;
    Bytes window(outStep);
    size_t given = 0;
    for (;;) {
        const size_t piece = std::min(inStep, in.size() - given);
        stream.in = in.data() + given;
        stream.inBytes = piece;
        given += piece;
        const bool final = given == in.size() && (!emptyFinal || piece == 0);
        bool more = true;
        while (more) {
            stream.out = window.data();
            stream.outBytes = window.size();
            more = cipher.Update(stream, final);
            out.insert(out.end(), window.data(), stream.out);
        }
        EXPECT_EQ(stream.inBytes, 0u) << "input left over while not blocked on output";
        if (final) break;
    }
    EXPECT_EQ(cipher.GetPhase(), Cipher::PHASE_FINISHED);
    EXPECT_EQ(stream.inTotal, in.size());
    EXPECT_EQ(stream.outTotal, out.size());
    return out;
}

TEST(CipherTest, KnownCiphertexts) {
    const Bytes fox = {'T', 'h', 'e', ' ', 'q', 'u', 'i', 'c', 'k', ' ',
                       'b', 'r', 'o', 'w', 'n', ' ', 'f', 'o', 'x'};
    EXPECT_EQ(Transform(kKey, true, fox),
              FromHex("4ea98a219819c6788bf34b417538ac8836a87db976252f3f045760a8843ea7d5"));
    // Nothing enciphers to one block of padding alone.
    EXPECT_EQ(Transform(kKey, true, {}), FromHex("0ad1ff11f97cbf0bf0c339230a5fd2b8"));
}

TEST(CipherTest, RoundTripsEveryLengthAndPieceSize) {
    struct Case {
        size_t length;
        size_t cipherLength;
    } cases[] = {{0, 16},  {1, 16},  {15, 16}, {16, 32},     {17, 32},
                 {31, 32}, {32, 48}, {33, 48}, {1000, 1008}, {1024, 1040}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        const Bytes plain = Pattern(c.length);
        const Bytes cipher = Transform(kKey, true, plain);
        ASSERT_EQ(cipher.size(), c.cipherLength);
        EXPECT_EQ(Transform(kKey, false, cipher), plain);
        for (size_t inStep : {1, 5, 16, 17, 4096}) {
            for (size_t outStep : {1, 3, 16, 1024}) {
                SCOPED_TRACE("pieces of " + std::to_string(inStep) + " in, " + std::to_string(outStep) +
                             " out");
                EXPECT_EQ(RunInPieces(kKey, true, plain, inStep, outStep), cipher);
                EXPECT_EQ(RunInPieces(kKey, false, cipher, inStep, outStep), plain);
                EXPECT_EQ(RunInPieces(kKey, true, plain, inStep, outStep, true), cipher);
                EXPECT_EQ(RunInPieces(kKey, false, cipher, inStep, outStep, true), plain);
            }
        }
    }
}

// The ciphertext feeds the state, so a damaged byte changes the same byte of its own block,
// garbles the next block, and the text recovers after that.
TEST(CipherTest, FlippedByteGarblesItsBlockAndTheNext) {
    const Bytes plain = Pattern(64);  // four data blocks and a padding block
    const Bytes cipher = Transform(kKey, true, plain);
    ASSERT_EQ(cipher.size(), 80u);
    struct Case {
        size_t offset;
        size_t outputLength;  // the padding block garbled: the whole last block comes out
    } cases[] = {{0, 64}, {21, 64}, {47, 64}, {50, 80}, {63, 80}, {64, 80}, {79, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset));
        Bytes damaged = cipher;
        damaged[c.offset] ^= 0x5A;
        const Bytes out = Transform(kKey, false, damaged);
        ASSERT_EQ(out.size(), c.outputLength);
        const size_t block = c.offset / 16;
        for (size_t i = 0; i < std::min<size_t>(out.size(), 64); ++i) {
            const size_t b = i / 16;
            if (b == block) {
                EXPECT_EQ(out[i], plain[i] ^ (i == c.offset ? 0x5A : 0)) << "byte " << i;
            } else if (b != block + 1) {
                EXPECT_EQ(out[i], plain[i]) << "byte " << i;
            }
        }
        if (block + 1 < 4) {
            int changed = 0;
            for (size_t i = (block + 1) * 16; i < (block + 2) * 16; ++i) changed += out[i] != plain[i];
            EXPECT_GE(changed, 12) << "the next block should be garbled";
        }
    }
}

// Only the first block depends on the key: later states come from the ciphertext alone. So a
// wrong key garbles the first block, and a one-block text loses its padding as well.
TEST(CipherTest, WrongKeyGarblesTheFirstBlock) {
    struct Case {
        size_t length;
        size_t outputLength;
    } cases[] = {{0, 16}, {5, 16}, {16, 16}, {40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        const Bytes plain = Pattern(c.length);
        const Bytes out = Transform(kOtherKey, false, Transform(kKey, true, plain));
        ASSERT_EQ(out.size(), c.outputLength);
        const size_t head = std::min<size_t>(16, c.length);
        if (head > 0) {
            EXPECT_NE(Bytes(out.begin(), out.begin() + head), Bytes(plain.begin(), plain.begin() + head));
        }
        if (c.length > 16) {
            EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Bytes(plain.begin() + 16, plain.end()));
        }
    }
}

// A truncated ciphertext: the whole blocks decipher correctly and the rest is zero-completed
// into one more block, which has no valid padding and comes out whole.
TEST(CipherTest, ShortCiphertextIsCompletedWithZeros) {
    const Bytes plain = Pattern(40);
    const Bytes cipher = Transform(kKey, true, plain);
    ASSERT_EQ(cipher.size(), 48u);
    for (size_t cut : {33, 40, 47}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes truncated(cipher.begin(), cipher.begin() + cut);
        Bytes completed = truncated;
        completed.resize(48, 0);
        const Bytes out = Transform(kKey, false, truncated);
        ASSERT_EQ(out.size(), 48u);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 32), Bytes(plain.begin(), plain.begin() + 32));
        // The same as deciphering the completed text, whose last block has no valid padding.
        EXPECT_EQ(out, Transform(kKey, false, completed));
        for (size_t inStep : {1, 7, 32}) EXPECT_EQ(RunInPieces(kKey, false, truncated, inStep, 5), out);
    }
    EXPECT_EQ(Transform(kKey, false, {}), Bytes());
}

TEST(CipherTest, ReportsBlockedOnInputAndOutput) {
    const Bytes plain = Pattern(20);
    Cipher cipher;
    cipher.Initialize(kKey, 16, true);
    Cipher::Stream stream;
    uint8_t window[64];
    stream.in = plain.data();
    stream.inBytes = 10;
    stream.out = window;
    stream.outBytes = sizeof(window);
    EXPECT_FALSE(cipher.Update(stream, false)) << "needs more input";
    EXPECT_EQ(stream.outTotal, 0u);
    EXPECT_EQ(cipher.GetPhase(), Cipher::PHASE_RUNNING);

    stream.inBytes = 10;
    stream.outBytes = 20;
    EXPECT_TRUE(cipher.Update(stream, true)) << "the padding block does not fit yet";
    EXPECT_EQ(stream.outTotal, 20u);
    EXPECT_EQ(cipher.GetPhase(), Cipher::PHASE_FINAL_BLOCK);

    stream.outBytes = sizeof(window);
    EXPECT_FALSE(cipher.Update(stream, true));
    EXPECT_EQ(stream.outTotal, 32u);
    EXPECT_EQ(cipher.GetPhase(), Cipher::PHASE_FINISHED);
    EXPECT_FALSE(cipher.Update(stream, true)) << "finished stays finished";
    EXPECT_EQ(stream.outTotal, 32u);
    EXPECT_EQ(Bytes(window, window + 32), Transform(kKey, true, plain));
}

}  // namespace
}  // namespace rinto
