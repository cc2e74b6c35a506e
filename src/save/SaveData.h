// All persistent state of the game, written as one file (SaveFile): the heroine's names, the
// configuration, the scenario's system values, unlock and read flags, the last-played position
// and the save slots. A plain record, copied whole by the save task.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/Types.h"
#include "save/AchieveData.h"
#include "save/ConfigData.h"
#include "save/GameData.h"
#include "save/SystemData.h"

namespace rinto {

class BitStream;

class SaveData {
public:
    static constexpr int kVersion = 1;
    static constexpr int kSlotCount = 100;
    // Names are stored with an 8-bit length.
    static constexpr size_t kMaxNameBytes = 0xFF;

    // The default heroine names, family name [0] and given name [1] (UTF-8). They are build
    // settings ("default-family-name", "default-given-name"), read each time.
    struct DefaultName {
        std::string operator[](int index) const;
    };
    static const DefaultName defaultName;

    SaveData() { Reset(); }
    // Default names, lastSlot, playTime and spare 0, no system values or flags, configuration
    // defaults, last and every slot unused.
    void Reset();

    // Writes the whole record (the version first). False, with a log line, when a name, a count
    // or a history is too long for its field; the stream then holds nothing usable.
    bool Serialize(BitStream& stream) const;
    // False for a version above kVersion, with nothing taken. Version 0 resets the record to
    // its defaults. Fields past the end of the data read as zero.
    bool Deserialize(BitStream& stream);

    bool operator==(const SaveData&) const = default;

    std::string names[2];  // family name, given name (UTF-8)
    u8 lastSlot = 0;       // last slot used by the save or load menu
    u32 playTime = 0;      // frames; stops at 0xFFFFFFFF
    u32 spare = 0;         // stored and copied, not read
    SystemData system;
    AchieveData achieve;
    ConfigData config;
    GameData last;  // the last-played position (continue)
    GameData slots[kSlotCount];
};

// The game's save data: defaults from start-up, then what the load task read. GL thread only;
// the save task works on a copy.
extern std::unique_ptr<SaveData> g_saveData;

}  // namespace rinto
