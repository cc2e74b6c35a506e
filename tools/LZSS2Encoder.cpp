#include "LZSS2Encoder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "base/LZSS2.h"

namespace rinto::tool {
namespace {

constexpr int kHashBits = 16;
// Bounds the walk down a tree that data with little structure can make deep. The trees of
// pictures, glyphs and text stay well within it, so their matches are the longest there are.
constexpr int kMaxDepth = 256;
constexpr u32 kLiteralBits = 9;
constexpr u32 kMatchBits = 17;

inline u32 Hash3(const u8* p) {
    const u32 v = u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// How far a and b agree from `known` on, up to limit; both must be readable up to limit.
inline u32 MatchLength(const u8* a, const u8* b, u32 known, u32 limit) {
    u32 length = known;
    while (length + 8 <= limit) {
        u64 x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) {
            const u64 diff = x ^ y;
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff);
            return length + u32(bit >> 3);
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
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
    if (size < LZSS2::kMinMatch) return;
    _head.assign(size_t(1) << kHashBits, -1);
    // Twice the window, so that the slot of a position is reused only once it is out of reach.
    const size_t slots = maxDistance * 2;
    _children.assign(slots * 2, -1);
    auto record = [&](size_t i, u32 length, size_t distance) {
        if (length > _matchLength[i]) {
            _matchLength[i] = u16(length);
            _matchDistance[i] = u16(distance);
        }
    };

    // Binary trees of the suffixes in the window, one per 3-byte hash and newest at the root,
    // so that every node is newer than its subtree. Inserting a position walks from the root
    // towards where it sorts and passes both its sorted neighbours, which hold the longest
    // match; the walk splits the tree into the new root's two subtrees.
    const size_t treeEnd = size > maxMatch ? size - maxMatch : 0;
    for (size_t i = 0; i < treeEnd; ++i) {
        const u8* b = data + i;
        const u32 h = Hash3(b);
        s64 candidate = _head[h];
        _head[h] = s64(i);
        s64* smaller = &_children[(i % slots) * 2 + 1];
        s64* larger = &_children[(i % slots) * 2];
        u32 smallerLength = 0;
        u32 largerLength = 0;
        for (int depth = kMaxDepth;; --depth) {
            if (candidate < 0 || i - size_t(candidate) > maxDistance || depth == 0) {
                *smaller = -1;
                *larger = -1;
                break;
            }
            const size_t c = size_t(candidate);
            const u8* a = data + c;
            s64* node = &_children[(c % slots) * 2];
            // Both neighbours on the path agree with b on their lengths, so c does on the shorter.
            const u32 length = MatchLength(a, b, std::min(smallerLength, largerLength), maxMatch);
            record(i, length, i - c);
            if (length == maxMatch) {
                // b is as good as c for every later search: c leaves the tree.
                *smaller = node[1];
                *larger = node[0];
                break;
            }
            if (a[length] < b[length]) {
                *smaller = candidate;
                smaller = &node[0];
                smallerLength = length;
                candidate = *smaller;
            } else {
                *larger = candidate;
                larger = &node[1];
                largerLength = length;
                candidate = *larger;
            }
        }
        if (_matchLength[i] < LZSS2::kMinMatch) _matchLength[i] = 0;
    }

    // The last positions cannot keep the trees ordered up to the full match length; a direct
    // scan of the window is exact and cheap for so few.
    for (size_t i = treeEnd; i + LZSS2::kMinMatch <= size; ++i) {
        const u32 limit = u32(size - i);
        for (size_t distance = 1; distance <= std::min(i, maxDistance); ++distance) {
            u32 length = 0;
            while (length < limit && data[i - distance + length] == data[i + length]) ++length;
            if (length >= LZSS2::kMinMatch) record(i, length, distance);
        }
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
    std::vector<u64> cost(size + 1, 0);
    std::vector<u16> choice(size, 1);
    for (size_t i = size; i-- > 0;) {
        u64 best = cost[i + 1] + kLiteralBits;
        u16 taken = 1;
        for (u32 length = LZSS2::kMinMatch; length <= _matchLength[i]; ++length) {
            const u64 c = cost[i + length] + kMatchBits;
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
