/*
 * Computes a digest incrementally over input that arrives in pieces of any length. The state must
 * be initialised first; appending then folds each full 64-byte block into four running words and
 * keeps the remainder in a pending buffer. Finishing pads that remainder, processes the last one
 * or two blocks and writes out the words. The low six bits of the byte total double as the fill
 * level of the pending buffer, so no separate counter is kept.
 */
#include "base/MD5.h"

#include <cstring>

namespace rinto {
namespace {

// n must be 1 ... 31: with 0 the right shift would be by 32, which is undefined.
inline u32 RotateLeft(u32 x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One step of each round; a, the word being replaced, is updated in place. Written out in full
// (below) so that the message index, shift and constant of every step are compile-time values.
inline void StepF(u32& a, u32 b, u32 c, u32 d, u32 m, u32 k, int s) {
    a = b + RotateLeft(a + (d ^ (b & (c ^ d))) + m + k, s);
}
// Picks bits of b where d is 1 and of c where d is 0; the previous step does the same with b
// choosing between c and d. The xor form needs no complement.
inline void StepG(u32& a, u32 b, u32 c, u32 d, u32 m, u32 k, int s) {
    a = b + RotateLeft(a + (c ^ (d & (b ^ c))) + m + k, s);
}
inline void StepH(u32& a, u32 b, u32 c, u32 d, u32 m, u32 k, int s) {
    a = b + RotateLeft(a + (b ^ c ^ d) + m + k, s);
}
inline void StepI(u32& a, u32 b, u32 c, u32 d, u32 m, u32 k, int s) {
    a = b + RotateLeft(a + (c ^ (b | ~d)) + m + k, s);
}

// Reads exactly 64 bytes, from any alignment, and updates words in place.
void ProcessBlock(u32 words[4], const u8* block) {
    u32 m[16];
    for (int i = 0; i < 16; ++i) {
        // Little-endian assembly by shifts, so the host's byte order doesn't matter: bytes 01 02
        // 03 04 give 0x04030201.
        m[i] = u32(block[i * 4]) | u32(block[i * 4 + 1]) << 8 | u32(block[i * 4 + 2]) << 16 |
               u32(block[i * 4 + 3]) << 24;
    }
    u32 a = words[0], b = words[1], c = words[2], d = words[3];

    // The constants are floor(abs(sin(i + 1)) * 2^32).
    StepF(a, b, c, d, m[0], 0xd76aa478, 7);
    // The arguments rotate by one place per step instead of the values being moved between
    // variables; after four steps each word has been replaced once. Every step uses the result of
    // the one before, so the order is fixed.
    StepF(d, a, b, c, m[1], 0xe8c7b756, 12);
    StepF(c, d, a, b, m[2], 0x242070db, 17);
    StepF(b, c, d, a, m[3], 0xc1bdceee, 22);
    StepF(a, b, c, d, m[4], 0xf57c0faf, 7);
    StepF(d, a, b, c, m[5], 0x4787c62a, 12);
    StepF(c, d, a, b, m[6], 0xa8304613, 17);
    StepF(b, c, d, a, m[7], 0xfd469501, 22);
    StepF(a, b, c, d, m[8], 0x698098d8, 7);
    StepF(d, a, b, c, m[9], 0x8b44f7af, 12);
    StepF(c, d, a, b, m[10], 0xffff5bb1, 17);
    StepF(b, c, d, a, m[11], 0x895cd7be, 22);
    StepF(a, b, c, d, m[12], 0x6b901122, 7);
    StepF(d, a, b, c, m[13], 0xfd987193, 12);
    StepF(c, d, a, b, m[14], 0xa679438e, 17);
    StepF(b, c, d, a, m[15], 0x49b40821, 22);

    // Step i of this round, counted from 0, takes message word (5i + 1) mod 16: 1, 6, 11, 0 and so
    // on.
    StepG(a, b, c, d, m[1], 0xf61e2562, 5);
    StepG(d, a, b, c, m[6], 0xc040b340, 9);
    StepG(c, d, a, b, m[11], 0x265e5a51, 14);
    StepG(b, c, d, a, m[0], 0xe9b6c7aa, 20);
    StepG(a, b, c, d, m[5], 0xd62f105d, 5);
    StepG(d, a, b, c, m[10], 0x02441453, 9);
    StepG(c, d, a, b, m[15], 0xd8a1e681, 14);
    StepG(b, c, d, a, m[4], 0xe7d3fbc8, 20);
    StepG(a, b, c, d, m[9], 0x21e1cde6, 5);
    StepG(d, a, b, c, m[14], 0xc33707d6, 9);
    StepG(c, d, a, b, m[3], 0xf4d50d87, 14);
    StepG(b, c, d, a, m[8], 0x455a14ed, 20);
    StepG(a, b, c, d, m[13], 0xa9e3e905, 5);
    StepG(d, a, b, c, m[2], 0xfcefa3f8, 9);
    StepG(c, d, a, b, m[7], 0x676f02d9, 14);
    StepG(b, c, d, a, m[12], 0x8d2a4c8a, 20);

    // Here the message index is (3i + 5) mod 16: 5, 8, 11, 14, 1 and so on.
    StepH(a, b, c, d, m[5], 0xfffa3942, 4);
    StepH(d, a, b, c, m[8], 0x8771f681, 11);
    StepH(c, d, a, b, m[11], 0x6d9d6122, 16);
    StepH(b, c, d, a, m[14], 0xfde5380c, 23);
    StepH(a, b, c, d, m[1], 0xa4beea44, 4);
    StepH(d, a, b, c, m[4], 0x4bdecfa9, 11);
    StepH(c, d, a, b, m[7], 0xf6bb4b60, 16);
    StepH(b, c, d, a, m[10], 0xbebfbc70, 23);
    StepH(a, b, c, d, m[13], 0x289b7ec6, 4);
    StepH(d, a, b, c, m[0], 0xeaa127fa, 11);
    StepH(c, d, a, b, m[3], 0xd4ef3085, 16);
    StepH(b, c, d, a, m[6], 0x04881d05, 23);
    StepH(a, b, c, d, m[9], 0xd9d4d039, 4);
    StepH(d, a, b, c, m[12], 0xe6db99e5, 11);
    StepH(c, d, a, b, m[15], 0x1fa27cf8, 16);
    StepH(b, c, d, a, m[2], 0xc4ac5665, 23);

    // Here it is 7i mod 16: 0, 7, 14, 5 and so on.
    StepI(a, b, c, d, m[0], 0xf4292244, 6);
    StepI(d, a, b, c, m[7], 0x432aff97, 10);
    StepI(c, d, a, b, m[14], 0xab9423a7, 15);
    StepI(b, c, d, a, m[5], 0xfc93a039, 21);
    StepI(a, b, c, d, m[12], 0x655b59c3, 6);
    StepI(d, a, b, c, m[3], 0x8f0ccc92, 10);
    StepI(c, d, a, b, m[10], 0xffeff47d, 15);
    StepI(b, c, d, a, m[1], 0x85845dd1, 21);
    StepI(a, b, c, d, m[8], 0x6fa87e4f, 6);
    StepI(d, a, b, c, m[15], 0xfe2ce6e0, 10);
    StepI(c, d, a, b, m[6], 0xa3014314, 15);
    StepI(b, c, d, a, m[13], 0x4e0811a1, 21);
    StepI(a, b, c, d, m[4], 0xf7537e82, 6);
    StepI(d, a, b, c, m[11], 0xbd3af235, 10);
    StepI(c, d, a, b, m[2], 0x2ad7d2bb, 15);
    StepI(b, c, d, a, m[9], 0xeb86d391, 21);

    // Adding to the old words, rather than replacing them, chains this block to the earlier ones.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

}  // namespace

void md5_init(MD5State* state) {
    state->words[0] = 0x67452301;
    state->words[1] = 0xefcdab89;
    state->words[2] = 0x98badcfe;
    state->words[3] = 0x10325476;
    state->totalBytes = 0;
}

void md5_append(MD5State* state, const void* data, u32 n) {
    if (n == 0) return;
    const u8* p = static_cast<const u8*>(data);
    u32 used = u32(state->totalBytes & 63);
    state->totalBytes += n;
    // Top up a partly filled block first, as its bytes precede the new ones. With 60 bytes pending
    // and n = 10, 4 complete the block and 6 remain for the code below.
    if (used != 0) {
        const u32 take = n < 64 - used ? n : 64 - used;
        std::memcpy(state->pending + used, p, take);
        p += take;
        n -= take;
        used += take;
        if (used < 64) return;
        ProcessBlock(state->words, state->pending);
    }
    // Whole blocks are digested straight from the input without passing through pending. What is
    // left, under 64 bytes, goes to the start of pending, which is empty at this point.
    for (; n >= 64; n -= 64, p += 64) ProcessBlock(state->words, p);
    if (n != 0) std::memcpy(state->pending, p, n);
}

void md5_finish(MD5State* state, u8 digest[16]) {
    const u64 bits = state->totalBytes * 8;
    // Pad in place: 0x80, zeros to 56 mod 64, then the message length in bits, little-endian.
    // The cipher digests one 16-byte block at a time, so this tail is most of its work.
    u32 used = u32(state->totalBytes & 63);
    state->pending[used++] = 0x80;
    // Bytes 56 ... 63 are reserved for the length. A 60-byte tail leaves used = 61, so this block
    // is zero-filled and processed and the length goes into a second one; a 55-byte tail gives 56
    // and still fits in one.
    if (used > 56) {
        std::memset(state->pending + used, 0, 64 - used);
        ProcessBlock(state->words, state->pending);
        used = 0;
    }
    std::memset(state->pending + used, 0, 56 - used);
    for (int i = 0; i < 8; ++i) state->pending[56 + i] = u8(bits >> (8 * i));
    ProcessBlock(state->words, state->pending);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) digest[i * 4 + k] = u8(state->words[i] >> (8 * k));
    }
}

}  // namespace rinto
