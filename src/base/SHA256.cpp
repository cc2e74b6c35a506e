#include "base/SHA256.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// The system's crypto library where it exists; the browser build has none and computes the
// digest itself, the same bytes in, the same digest out.
#if __has_include(<openssl/evp.h>)
#include <openssl/evp.h>
#define RINTO_SHA256_OPENSSL 1
#endif

namespace rinto {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

#if RINTO_SHA256_OPENSSL

EVP_MD_CTX* Context(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

}  // namespace

SHA256::SHA256() : context_(EVP_MD_CTX_new()) {
    Reset();
}

SHA256::~SHA256() {
    EVP_MD_CTX_free(Context(context_));
}

void SHA256::Reset() {
    EVP_DigestInit_ex(Context(context_), EVP_sha256(), nullptr);
}

void SHA256::Update(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(Context(context_), data, size);
}

SHA256::Digest SHA256::Finish() {
    Digest digest{};
    unsigned length = 0;
    EVP_DigestFinal_ex(Context(context_), digest.data(), &length);
    return digest;
}

#else

// FIPS 180-4, section 6.2.
struct State {
    u32 hash[8];
    u8 block[64];
    size_t blockBytes;
    u64 totalBytes;
};

constexpr u32 kRounds[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

u32 Rotate(u32 x, int n) {
    return x >> n | x << (32 - n);
}

void Compress(u32* hash, const u8* block) {
    u32 w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = u32(block[4 * i]) << 24 | u32(block[4 * i + 1]) << 16 | u32(block[4 * i + 2]) << 8 |
               block[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
        const u32 s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const u32 s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    u32 a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4], f = hash[5], g = hash[6],
        h = hash[7];
    for (int i = 0; i < 64; ++i) {
        const u32 t1 =
            h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
        const u32 t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

State* Context(void* context) {
    return static_cast<State*>(context);
}

}  // namespace

SHA256::SHA256() : context_(new State) {
    Reset();
}

SHA256::~SHA256() {
    delete Context(context_);
}

void SHA256::Reset() {
    static constexpr u32 kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    State& state = *Context(context_);
    std::memcpy(state.hash, kInitial, sizeof(kInitial));
    state.blockBytes = 0;
    state.totalBytes = 0;
}

void SHA256::Update(const void* data, size_t size) {
    State& state = *Context(context_);
    const u8* bytes = static_cast<const u8*>(data);
    state.totalBytes += size;
    while (size > 0) {
        if (state.blockBytes == 0 && size >= 64) {
            Compress(state.hash, bytes);
            bytes += 64;
            size -= 64;
            continue;
        }
        const size_t take = std::min(size, 64 - state.blockBytes);
        std::memcpy(state.block + state.blockBytes, bytes, take);
        state.blockBytes += take;
        bytes += take;
        size -= take;
        if (state.blockBytes == 64) {
            Compress(state.hash, state.block);
            state.blockBytes = 0;
        }
    }
}

SHA256::Digest SHA256::Finish() {
    State& state = *Context(context_);
    const u64 bits = state.totalBytes * 8;
    u8 tail[72] = {0x80};
    const size_t padding = (state.blockBytes < 56 ? 56 : 120) - state.blockBytes;
    for (int i = 0; i < 8; ++i) tail[padding + i] = u8(bits >> (56 - 8 * i));
    Update(tail, padding + 8);
    Digest digest{};
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 4; ++k) digest[4 * i + k] = u8(state.hash[i] >> (24 - 8 * k));
    }
    return digest;
}

#endif

std::string SHA256::ToHex(const Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (u8 byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

bool SHA256::FromHex(const std::string& hex, Digest& digest) {
    if (hex.size() != 64) return false;
    Digest parsed;
    for (size_t i = 0; i < 32; ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        parsed[i] = u8(high << 4 | low);
    }
    digest = parsed;
    return true;
}

bool SHA256::OfFile(const std::string& path, Digest& digest) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    SHA256 sha;
    std::vector<u8> chunk(1 << 16);
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) sha.Update(chunk.data(), got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    digest = sha.Finish();
    return true;
}

}  // namespace rinto
