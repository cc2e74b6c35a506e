// Unlock and read flags: six bit sets and the choice record values, in file order.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"

namespace rinto {

class BitStream;

struct AchieveData {
    std::vector<u32> readFlags;     // by message read id (MSGSET)
    std::vector<u32> choiceFlags;   // by choice set id + item
    std::vector<u8> choiceValues;   // 0 ... 15 by choice record index
    std::vector<u32> pictureFlags;  // by picture number (gallery)
    std::vector<u32> musicFlags;    // by music number (music room)
    std::vector<u32> movieFlags;    // by movie number (movie room)
    std::vector<u32> tipsFlags;     // 2 × tips id: met; 2 × tips id + 1: opened

    // The file's 16-bit counts bound the sets.
    static constexpr size_t kMaxWords = 0xFFFF;
    static constexpr size_t kMaxValues = 0xFFFF;
    static constexpr int kMaxValue = 15;  // values are 4 bits in the file

    // Sets the bit; true when it was not set before. A word beyond the end grows the set,
    // zero-filled, to (word + 256) rounded down to a multiple of 256 words. A bit the file could
    // not hold is refused: false, nothing changed, a log line.
    static bool Mark(std::vector<u32>& set, u32 bit);
    // False beyond the end.
    static bool IsMarked(const std::vector<u32>& set, u32 bit);
    // Number of set bits.
    static u32 GetBits(const std::vector<u32>& set);

    // An index beyond the end grows the values, zero-filled, to (index + 32) rounded down to a
    // multiple of 32. False (nothing changed, a log line) for a value outside 0 ... 15 or an
    // index the file could not hold.
    static bool SetValue(std::vector<u8>& values, u32 index, int value);
    // 0 beyond the end.
    static int GetValue(const std::vector<u8>& values, u32 index);

    void Reset();

    bool Serialize(BitStream& stream) const;
    bool Deserialize(BitStream& stream, int version);

    bool operator==(const AchieveData&) const = default;
};

}  // namespace rinto
