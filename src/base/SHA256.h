// The SHA-256 message digest (FIPS 180-4) over the system's crypto library, which uses the CPU's
// hash instructions where there are some: downloads are hashed as they arrive, at network speed.
// Where there is no such library (the browser build) the digest is computed here.
// Downloads are checked against the digest the server's resource list gives, and the tools write
// those digests. Any thread; one object per stream.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "base/Types.h"

namespace rinto {

class SHA256 {
public:
    using Digest = std::array<u8, 32>;

    SHA256();
    ~SHA256();
    SHA256(const SHA256&) = delete;
    SHA256& operator=(const SHA256&) = delete;

    void Reset();
    // Any number of calls, of any lengths; the digest is that of the concatenation. `data` may be
    // null when `size` is 0.
    void Update(const void* data, size_t size);
    // The digest of everything given since the last Reset; the object must be Reset before reuse.
    Digest Finish();

    // 64 lower-case hex digits.
    static std::string ToHex(const Digest& digest);
    // Exactly 64 hex digits, either case; false (and `digest` untouched) otherwise.
    static bool FromHex(const std::string& hex, Digest& digest);
    // The digest of a whole file, read in pieces; false when it cannot be opened or read.
    static bool OfFile(const std::string& path, Digest& digest);

private:
    void* context_;  // EVP_MD_CTX
};

}  // namespace rinto
