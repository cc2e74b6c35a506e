/*
 * Treats the settings as one table of named bit fields, from which lookup, range checks,
 * comparison and the save layout all follow. The table's order is the file's order: WriteFields
 * and Deserialize both align the stream and then walk the rows from 0, so moving or resizing a row
 * changes the format.
 */
#include "save/ConfigData.h"

#include <algorithm>
#include <vector>

#include "base/BitStream.h"
#include "host/Log.h"

namespace rinto {
namespace {

bool FitsBits(u32 value, int bits) {
    // A 32-bit 1 must not be shifted by 32, so full-width fields pass first. 7 bits accept 0 ...
    // 127.
    return bits >= 32 || value < (1u << bits);
}

// Each value is cut to its field's width, as the file holds it.
void WriteFields(const ConfigData& config, BitStream& stream) {
    stream.AlignOffset();
    for (int i = 0; i < ConfigData::kFieldCount; ++i) {
        stream.WriteInt(ConfigData::kFields[i].bits, int(config.GetField(i)));
    }
}

}  // namespace

// A null member pointer sends GetField and SetField to voiceMask. Other rows must stay within 8
// bits, since SetField stores them as u8. The widths add up to 103 bits.
const ConfigData::Field ConfigData::kFields[kFieldCount] = {
    {"field0", 7, &ConfigData::field0},
    {"bgmVolume", 7, &ConfigData::bgmVolume},
    {"seVolume", 7, &ConfigData::seVolume},
    {"voiceVolume", 7, &ConfigData::voiceVolume},
    {"systemVolume", 7, &ConfigData::systemVolume},
    {"voiceDucking", 1, &ConfigData::voiceDucking},
    {"keepVoice", 1, &ConfigData::keepVoice},
    {"field7", 2, &ConfigData::field7},
    {"field8", 2, &ConfigData::field8},
    {"textSpeed", 7, &ConfigData::textSpeed},
    {"autoSpeed", 7, &ConfigData::autoSpeed},
    {"skipReadOnly", 1, &ConfigData::skipReadOnly},
    {"colorRead", 1, &ConfigData::colorRead},
    {"windowOpacity", 7, &ConfigData::windowOpacity},
    {"touchEffect", 1, &ConfigData::touchEffect},
    {"field15", 1, &ConfigData::field15},
    {"field16", 1, &ConfigData::field16},
    {"sysVoiceChar", 4, &ConfigData::sysVoiceChar},
    {"voiceMask", 32, nullptr},
};

int ConfigData::FindField(std::string_view name) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (name == kFields[i].name) return i;
    }
    return -1;
}

u32 ConfigData::GetField(int index) const {
    if (index < 0 || index >= kFieldCount) return 0;
    const Field& field = kFields[index];
    return field.byte ? this->*field.byte : voiceMask;
}

bool ConfigData::SetField(int index, u32 value) {
    // A value too wide is refused, not cut: 128 for a 7-bit field leaves the old value in place.
    if (index < 0 || index >= kFieldCount || !FitsBits(value, kFields[index].bits)) return false;
    const Field& field = kFields[index];
    if (field.byte) {
        this->*field.byte = u8(value);
    } else {
        voiceMask = value;
    }
    return true;
}

// Compares the saved form of both sides, so 130 and 2 in a 7-bit field count as equal. The sign
// follows the first differing byte, not the meaning of a setting.
int ConfigData::Compare(const ConfigData& other) const {
    std::vector<u8> mine;
    std::vector<u8> theirs;
    BitStream a(&mine, 0);
    BitStream b(&theirs, 0);
    WriteFields(*this, a);
    WriteFields(other, b);
    const auto diff = std::mismatch(mine.begin(), mine.end(), theirs.begin(), theirs.end());
    if (diff.first == mine.end()) return diff.second == theirs.end() ? 0 : -1;
    if (diff.second == theirs.end()) return 1;
    return int(*diff.first) - int(*diff.second);
}

bool ConfigData::Serialize(BitStream& stream) const {
    for (int i = 0; i < kFieldCount; ++i) {
        // WriteFields would silently cut 200 in a 7-bit field to 72, so every field is checked
        // before anything is written.
        if (!FitsBits(GetField(i), kFields[i].bits)) {
            host::Log("ConfigData : %s = %u does not fit the save file\n", kFields[i].name, GetField(i));
            return false;
        }
    }
    WriteFields(*this, stream);
    return true;
}

bool ConfigData::Deserialize(BitStream& stream, int /*version*/) {
    // Filled apart from *this, which then changes in one assignment.
    ConfigData read;
    stream.AlignOffset();
    for (int i = 0; i < kFieldCount; ++i) read.SetField(i, u32(stream.ReadInt(kFields[i].bits)));
    *this = read;
    return true;
}

}  // namespace rinto
