#include "base/MD5.h"

#include <cstring>

namespace rinto {
namespace {

// Per-round left rotations and the constants floor(abs(sin(i + 1)) * 2^32).
constexpr u8 kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr u32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

inline u32 RotateLeft(u32 x, int n) { return (x << n) | (x >> (32 - n)); }

void ProcessBlock(u32 words[4], const u8* block) {
    u32 m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = u32(block[i * 4]) | u32(block[i * 4 + 1]) << 8 | u32(block[i * 4 + 2]) << 16 |
               u32(block[i * 4 + 3]) << 24;
    }
    u32 a = words[0], b = words[1], c = words[2], d = words[3];
    for (int i = 0; i < 64; ++i) {
        u32 f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const u32 rotated = RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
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
    if (used != 0) {
        const u32 take = n < 64 - used ? n : 64 - used;
        std::memcpy(state->pending + used, p, take);
        p += take;
        n -= take;
        used += take;
        if (used < 64) return;
        ProcessBlock(state->words, state->pending);
    }
    for (; n >= 64; n -= 64, p += 64) ProcessBlock(state->words, p);
    if (n != 0) std::memcpy(state->pending, p, n);
}

void md5_finish(MD5State* state, u8 digest[16]) {
    const u64 bits = state->totalBytes * 8;
    u8 tail[72] = {0x80};
    const u32 used = u32(state->totalBytes & 63);
    // Pad to 56 mod 64, then the message length in bits, little-endian.
    const u32 padding = used < 56 ? 56 - used : 120 - used;
    md5_append(state, tail, padding);
    u8 length[8];
    for (int i = 0; i < 8; ++i) length[i] = u8(bits >> (8 * i));
    md5_append(state, length, 8);
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) digest[i * 4 + k] = u8(state->words[i] >> (8 * k));
    }
}

}  // namespace rinto
