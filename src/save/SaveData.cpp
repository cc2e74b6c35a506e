/*
 * Holds the layout of the whole save record: version, names, counters, then the system, unlock,
 * configuration and position records, each of which reads and writes its own part. Everything
 * follows in one bit stream without tags, so Serialize and Deserialize must keep the same order
 * and widths.
 */
#include "save/SaveData.h"

#include "base/BitStream.h"
#include "base/Settings.h"
#include "host/Log.h"

namespace rinto {

std::unique_ptr<SaveData> g_saveData;

const SaveData::DefaultName SaveData::defaultName;

// Index 0 gives the family name, and every other index the given name.
std::string SaveData::DefaultName::operator[](int index) const {
    return Settings::Get(index == 0 ? "default-family-name" : "default-given-name");
}

void SaveData::Reset() {
    names[0] = defaultName[0];
    names[1] = defaultName[1];
    lastSlot = 0;
    playTime = 0;
    spare = 0;
    system.Reset();
    achieve.Reset();
    config.Reset();
    last.Reset();
    for (GameData& slot : slots) slot.Reset();
}

bool SaveData::Serialize(BitStream& stream) const {
    // Names and slot are checked before the first bit is written, so these two failures leave the
    // stream as it was.
    for (const std::string& name : names) {
        if (name.size() > kMaxNameBytes) {
            host::Log("SaveData : a name of %zu bytes is too long to save\n", name.size());
            return false;
        }
    }
    // The slot is stored in 7 bits, which hold 0 to 127.
    if (lastSlot >= 128) {
        host::Log("SaveData : last slot %u does not fit the save file\n", lastSlot);
        return false;
    }
    // The version comes first so that a reader can refuse a newer record before it interprets
    // anything else.
    stream.WriteInt(8, kVersion);
    for (const std::string& name : names) {
        stream.WriteInt(8, int(name.size()));
        for (char c : name) stream.WriteInt(8, u8(c));
    }
    stream.WriteInt(7, lastSlot);
    stream.WriteInt(32, int(playTime));
    stream.WriteInt(32, int(spare));
    // These 32 zero bits hold a place in the format; Deserialize reads past them. Dropping them on
    // one side would shift every later field.
    stream.WriteInt(32, 0);
    if (!system.Serialize(stream) || !achieve.Serialize(stream) || !config.Serialize(stream)) return false;
    if (!last.Serialize(stream)) return false;
    for (const GameData& slot : slots) {
        if (!slot.Serialize(stream)) return false;
    }
    return true;
}

bool SaveData::Deserialize(BitStream& stream) {
    const int version = stream.ReadInt(8);
    if (version > kVersion) {
        host::Log("SaveData : version %d is newer than this build reads (%d)\n", version, kVersion);
        return false;
    }
    // Read into a copy so that a record is taken whole or not at all.
    auto read = std::make_unique<SaveData>();
    for (std::string& name : read->names) {
        // The 8-bit length keeps this at 255 bytes or fewer, the same limit that Serialize checks.
        name.resize(size_t(stream.ReadInt(8)));
        for (char& c : name) c = char(stream.ReadInt(8));
    }
    // The names read from a version 0 record are dropped with the copy, and the record gets the
    // default names like everything else.
    if (version == 0) {
        Reset();
        return true;
    }
    read->lastSlot = u8(stream.ReadInt(7));
    read->playTime = u32(stream.ReadInt(32));
    read->spare = u32(stream.ReadInt(32));
    stream.ReadInt(32);
    read->system.Deserialize(stream, version);
    read->achieve.Deserialize(stream, version);
    read->config.Deserialize(stream, version);
    read->last.Deserialize(stream, version);
    for (GameData& slot : read->slots) slot.Deserialize(stream, version);
    *this = std::move(*read);
    return true;
}

}  // namespace rinto
