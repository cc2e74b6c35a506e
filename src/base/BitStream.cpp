/*
 * Moves a bit cursor through a byte vector, handling each field in pieces that end at byte
 * boundaries. Reserve runs before each field is touched: it checks the range and grows the vector,
 * so the loops after it index without checks of their own.
 */
#include "base/BitStream.h"

#include <cassert>

#include "host/Log.h"

namespace rinto {
namespace {

constexpr u64 kGrowBytes = 1024;

bool IsValidWidth(int bits) {
    assert(bits >= 0 && bits <= 32 && "BitStream fields are 0 to 32 bits wide");
    return bits >= 0 && bits <= 32;
}

}  // namespace

bool BitStream::Reserve(int bits) {
    // Summed in 64 bits, so that an offset near the 32-bit limit cannot wrap before the check.
    const u64 end = u64(_offset) + u64(bits);
    if (end > 0xFFFFFFFFu) {
        host::Log("BitStream : offset %u + %d bits is out of range\n", _offset, bits);
        return false;
    }
    if (_bytes == nullptr) return true;
    const u64 needed = (end + 7) / 8;
    if (needed > _bytes->size()) {
        // Ending at bit 8200 needs 1025 bytes and gives a size of 2048.
        _bytes->resize(size_t((needed + kGrowBytes - 1) / kGrowBytes * kGrowBytes), 0);
    }
    return true;
}

void BitStream::WriteInt(int bits, int value) {
    if (!IsValidWidth(bits) || bits == 0 || !Reserve(bits)) return;
    if (_bytes == nullptr) {
        _offset += u32(bits);
        return;
    }
    // Fetched after Reserve, since growing the vector may move its storage.
    u8* bytes = _bytes->data();
    const u32 v = u32(value);
    int left = bits;
    while (left > 0) {
        u8& byte = bytes[_offset >> 3];
        const int used = int(_offset & 7);
        const int room = 8 - used;
        const int take = left < room ? left : room;
        // Writing the 5 bits 10110 at offset 6 takes two rounds: the first puts 10 into the last
        // two bits and keeps the six before them, the second puts 110 at the top of the next byte
        // and clears its other five bits.
        const u32 chunk = (v >> (left - take)) & ((1u << take) - 1);
        const u8 keep = u8(0xFF00u >> used);
        byte = u8((byte & keep) | (chunk << (room - take)));
        _offset += u32(take);
        left -= take;
    }
}

int BitStream::ReadInt(int bits) {
    if (!IsValidWidth(bits) || bits == 0 || !Reserve(bits)) return 0;
    if (_bytes == nullptr) {
        _offset += u32(bits);
        return 0;
    }
    const u8* bytes = _bytes->data();
    u32 v = 0;
    int left = bits;
    while (left > 0) {
        const u8 byte = bytes[_offset >> 3];
        const int used = int(_offset & 7);
        const int room = 8 - used;
        const int take = left < room ? left : room;
        const u32 chunk = (u32(byte) >> (room - take)) & ((1u << take) - 1);
        v = (v << take) | chunk;
        _offset += u32(take);
        left -= take;
    }
    return int(v);
}

int BitStream::ReadIntSigned(int bits) {
    const u32 v = u32(ReadInt(bits));
    if (bits <= 0 || bits >= 32) return int(v);
    const u32 sign = 1u << (bits - 1);
    // With 4 bits, 13 becomes 5 after the xor and -3 after the subtraction, while 5 becomes 13 and
    // then 5 again.
    return int((v ^ sign) - sign);
}

}  // namespace rinto
