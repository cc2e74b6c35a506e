#include "save/GameData.h"

#include "base/BitStream.h"
#include "host/Log.h"
#include "save/RTC.h"

namespace rinto {
namespace {

bool FitsBits(u32 value, int bits) {
    return value < (1u << bits);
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
    for (u8 byte : history) stream.WriteInt(8, byte);
    return true;
}

bool GameData::Deserialize(BitStream& stream, int /*version*/) {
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
        read.history.resize(size_t(stream.ReadInt(16)));
        for (u8& byte : read.history) byte = u8(stream.ReadInt(8));
    }
    *this = std::move(read);
    return true;
}

}  // namespace rinto
