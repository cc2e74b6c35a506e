// The player's settings, kept in the save file. Every field is stored with a fixed width; the
// numbered fields are not shown by the configuration menu but are kept as they are.
#pragma once

#include <string_view>

#include "base/Types.h"

namespace rinto {

class BitStream;

struct ConfigData {
    u8 field0 = 90;        // not read
    u8 bgmVolume = 40;     // percent
    u8 seVolume = 60;      // percent
    u8 voiceVolume = 80;   // percent
    u8 systemVolume = 40;  // system sounds and system voices, percent
    u8 voiceDucking = 0;   // halve the music while a voice plays
    u8 keepVoice = 0;      // advancing the message does not stop its voice
    u8 field7 = 2;         // not read
    u8 field8 = 1;         // 1: the backlog draws its text outline shifted
    u8 textSpeed = 70;
    u8 autoSpeed = 50;
    u8 skipReadOnly = 1;    // skip only text read before
    u8 colorRead = 0;       // draw read text in the read colour
    u8 windowOpacity = 80;  // percent
    u8 touchEffect = 1;
    u8 field15 = 1;              // not read
    u8 field16 = 1;              // not read
    u8 sysVoiceChar = 7;         // 0 ... 7 one character, 8 a random one each time, 9 none
    u32 voiceMask = 0xFFFFFFFF;  // bit c set: voices of character c are played

    // The fields in file order, for the serialisation and the inspector.
    struct Field {
        const char* name;
        int bits;
        u8 ConfigData::*byte;  // null for voiceMask
    };
    static constexpr int kFieldCount = 19;
    static const Field kFields[kFieldCount];
    // -1 when no field has that name.
    static int FindField(std::string_view name);
    u32 GetField(int index) const;
    // False when the value does not fit the field's width.
    bool SetField(int index, u32 value);

    void Reset() { *this = ConfigData(); }
    // Compares the serialised bytes: 0 when equal, else the sign of the first difference.
    int Compare(const ConfigData& other) const;

    bool Serialize(BitStream& stream) const;
    bool Deserialize(BitStream& stream, int version);

    bool operator==(const ConfigData&) const = default;
};

}  // namespace rinto
