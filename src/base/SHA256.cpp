#include "base/SHA256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <vector>

namespace rinto {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }

}  // namespace

SHA256::SHA256() : context_(EVP_MD_CTX_new()) { Reset(); }

SHA256::~SHA256() { EVP_MD_CTX_free(Context(context_)); }

void SHA256::Reset() { EVP_DigestInit_ex(Context(context_), EVP_sha256(), nullptr); }

void SHA256::Update(const void* data, size_t size) {
    if (size > 0) EVP_DigestUpdate(Context(context_), data, size);
}

SHA256::Digest SHA256::Finish() {
    Digest digest{};
    unsigned length = 0;
    EVP_DigestFinal_ex(Context(context_), digest.data(), &length);
    return digest;
}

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
