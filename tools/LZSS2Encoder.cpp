#include "LZSS2Encoder.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "base/LZSS2.h"

namespace rinto::tool {
namespace {

constexpr int kHashBits = 15;
// Bounds the search in data where one 3-byte prefix repeats all over the window with short
// matches; a longer chain almost never pays (measured on pictures and text).
constexpr int kMaxChain = 512;
constexpr u32 kLiteralBits = 9;
constexpr u32 kMatchBits = 17;

inline u32 Hash3(const u8* p) {
    const u32 v = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Groups items under their flag bytes.
class ItemWriter {
public:
    explicit ItemWriter(std::vector<u8>& out) : _out(out) {}
    void Literal(u8 byte) {
        Begin();
        _out.push_back(byte);
    }
    void Match(u32 word) {
        Begin();
        _out[_flagIndex] |= u8(1u << _count);
        _out.push_back(u8(word >> 8));
        _out.push_back(u8(word));
    }

private:
    void Begin() {
        if (++_count == 8) _count = 0;
        if (_count == 0) {
            _flagIndex = _out.size();
            _out.push_back(0);
        }
    }
    std::vector<u8>& _out;
    size_t _flagIndex = 0;
    int _count = 7;
};

}  // namespace

LZSS2Encoder::LZSS2Encoder(u32 offsetBits, Parse parse) : _offsetBits(offsetBits), _parse(parse) {
    assert(offsetBits >= LZSS2::kMinOffsetBits && offsetBits <= LZSS2::kMaxOffsetBits &&
           "LZSS2 offsets are 1 to 15 bits wide");
    _offsetBits = std::clamp(offsetBits, LZSS2::kMinOffsetBits, LZSS2::kMaxOffsetBits);
}

void LZSS2Encoder::FindMatches(const u8* data, size_t size) {
    const size_t maxDistance = LZSS2::MaxDistance(_offsetBits);
    const u32 maxMatch = std::min<u32>(LZSS2::MaxMatch(_offsetBits), 0xFFFF);
    _matchLength.assign(size, 0);
    _matchDistance.assign(size, 0);
    _head.assign(size_t(1) << kHashBits, -1);
    _previous.assign(size, -1);
    if (size < LZSS2::kMinMatch) return;
    const size_t last = size - LZSS2::kMinMatch;
    for (size_t i = 0; i <= last; ++i) {
        const u32 h = Hash3(data + i);
        const u32 limit = u32(std::min<size_t>(maxMatch, size - i));
        u32 bestLength = LZSS2::kMinMatch - 1;
        size_t bestDistance = 0;
        int chain = kMaxChain;
        for (s32 candidate = _head[h]; candidate >= 0 && chain > 0; candidate = _previous[size_t(candidate)], --chain) {
            const size_t distance = i - size_t(candidate);
            if (distance > maxDistance) break;
            const u8* a = data + candidate;
            const u8* b = data + i;
            // Cheap rejection: a longer match must agree at the current best length.
            if (a[bestLength] != b[bestLength] || a[0] != b[0]) continue;
            u32 length = 0;
            while (length < limit && a[length] == b[length]) ++length;
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
                if (length == limit) break;
            }
        }
        if (bestLength >= LZSS2::kMinMatch) {
            _matchLength[i] = u16(bestLength);
            _matchDistance[i] = u16(bestDistance);
        }
        _previous[i] = _head[h];
        _head[h] = s32(i);
    }
}

std::vector<u8> LZSS2Encoder::Encode(const u8* data, size_t size) {
    std::vector<u8> out;
    if (size == 0) return out;
    out.reserve(size + size / 8 + 16);
    FindMatches(data, size);
    ItemWriter writer(out);
    auto emitMatch = [&](size_t i, u32 length) {
        writer.Match((length - LZSS2::kMinMatch) << _offsetBits | (u32(_matchDistance[i]) - 1));
    };

    if (_parse == Parse::Greedy) {
        for (size_t i = 0; i < size;) {
            const u32 length = _matchLength[i];
            if (length >= LZSS2::kMinMatch) {
                emitMatch(i, length);
                i += length;
            } else {
                writer.Literal(data[i++]);
            }
        }
        return out;
    }

    // cost[i]: fewest bits that encode data[i ...]; choice[i]: the length taken there (1 for a
    // literal). Every length from the minimum to the longest match is available at i, since a
    // prefix of a match is a match at the same distance.
    std::vector<u32> cost(size + 1, 0);
    std::vector<u16> choice(size, 1);
    for (size_t i = size; i-- > 0;) {
        u32 best = cost[i + 1] + kLiteralBits;
        u16 taken = 1;
        for (u32 length = LZSS2::kMinMatch; length <= _matchLength[i]; ++length) {
            const u32 c = cost[i + length] + kMatchBits;
            if (c <= best) {
                best = c;
                taken = u16(length);
            }
        }
        cost[i] = best;
        choice[i] = taken;
    }
    for (size_t i = 0; i < size;) {
        const u32 length = choice[i];
        if (length == 1) {
            writer.Literal(data[i++]);
        } else {
            emitMatch(i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace rinto::tool
