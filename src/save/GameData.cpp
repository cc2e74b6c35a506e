/*
 * Packs one saved position into the bit stream of the save file and unpacks it again. Serialize
 * and Deserialize must take the same fields in the same order and widths, since the stream carries
 * no tags. The alignment after the time fields puts the history on a byte boundary, which lets
 * WriteBytes and ReadBytes move it as one block. SetTime fills in the time of saving, and
 * Serialize checks that it fits.
 */
#include "save/GameData.h"

#include <algorithm>

#include "base/BitStream.h"
#include "host/Log.h"
#include "save/RTC.h"

namespace rinto {
namespace {

// True when the value can be stored in that many bits: with 4 bits the limit is 16, so month 12
// passes and 16 does not. The shift needs bits below 32.
bool FitsBits(u32 value, int bits) {
    return value < (1u << bits);
}

// The history starts on a byte, so it moves as a block: the same bytes as one WriteInt(8) or
// ReadInt(8) per byte, which took a large part of a save. Touching the last byte first makes
// the stream grow its buffer as usual.
void WriteBytes(BitStream& stream, const std::vector<u8>& bytes) {
    const u32 start = stream.GetOffset();
    std::vector<u8>* buffer = stream.GetBuffer();
    // The byte-by-byte path covers an empty history, which has no last byte to touch, and a start
    // inside a byte, where a block copy would put the bits in the wrong place.
    if (bytes.empty() || buffer == nullptr || (start & 7) != 0) {
        for (u8 byte : bytes) stream.WriteInt(8, byte);
        return;
    }
    // With start at bit 80 and 5 bytes, the last byte goes to bit 112 and the offset ends at 120,
    // just past the block; the copy then fills bytes 10 to 13 without moving the offset.
    stream.SetOffset(start + u32(bytes.size() - 1) * 8);
    stream.WriteInt(8, bytes.back());
    // The iterator is taken only after WriteInt, because growing the vector may move its storage.
    std::copy(bytes.begin(), bytes.end() - 1, buffer->begin() + (start >> 3));
}

void ReadBytes(BitStream& stream, std::vector<u8>& bytes) {
    const u32 start = stream.GetOffset();
    std::vector<u8>* buffer = stream.GetBuffer();
    if (bytes.empty() || buffer == nullptr || (start & 7) != 0) {
        for (u8& byte : bytes) byte = u8(stream.ReadInt(8));
        return;
    }
    stream.SetOffset(start + u32(bytes.size() - 1) * 8);
    bytes.back() = u8(stream.ReadInt(8));
    const auto first = buffer->begin() + (start >> 3);
    std::copy(first, first + std::ptrdiff_t(bytes.size() - 1), bytes.begin());
}

}  // namespace

void GameData::Reset() {
    *this = GameData();
}

void GameData::SetTime(const RTC& time) {
    // year − 2000 modulo 256, the same as year + 48 truncated to 8 bits.
    year = u8(time.year + 48);
    month = time.month;
    day = time.day;
    hour = time.hour;
    minute = time.minute;
}

bool GameData::Serialize(BitStream& stream) const {
    stream.WriteBit(used);
    if (!used) return true;
    // A value too wide for its field is refused here, before any of the time is written.
    if (!FitsBits(month, 4) || !FitsBits(day, 5) || !FitsBits(hour, 5) || !FitsBits(minute, 6)) {
        host::Log("GameData : time %u-%u %u:%u does not fit the record\n", month, day, hour, minute);
        return false;
    }
    if (history.size() > kMaxHistoryBytes) {
        host::Log("GameData : history of %zu bytes is too long to save\n", history.size());
        return false;
    }
    stream.WriteInt(8, year);
    stream.WriteInt(4, month);
    stream.WriteInt(5, day);
    stream.WriteInt(5, hour);
    stream.WriteInt(6, minute);
    stream.AlignOffset();
    stream.WriteInt(16, selector);
    stream.WriteInt(16, seed);
    stream.WriteInt(32, int(position));
    stream.WriteInt(16, int(history.size()));
    WriteBytes(stream, history);
    return true;
}

bool GameData::Deserialize(BitStream& stream, int /*version*/) {
    // Starting from a fresh record means an unused one comes back with no old time or history left
    // in it.
    GameData read;
    read.used = stream.ReadBit();
    if (read.used) {
        read.year = u8(stream.ReadInt(8));
        read.month = u8(stream.ReadInt(4));
        read.day = u8(stream.ReadInt(5));
        read.hour = u8(stream.ReadInt(5));
        read.minute = u8(stream.ReadInt(6));
        stream.AlignOffset();
        read.selector = s16(stream.ReadIntSigned(16));
        read.seed = u16(stream.ReadInt(16));
        read.position = u32(stream.ReadInt(32));
        // The size must be set first: ReadBytes fills exactly as many bytes as the vector already
        // holds.
        read.history.resize(size_t(stream.ReadInt(16)));
        ReadBytes(stream, read.history);
    }
    *this = std::move(read);
    return true;
}

}  // namespace rinto
