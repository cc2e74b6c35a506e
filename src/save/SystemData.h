// The scenario's system values (SGET, SSET): one 16-bit value per number, 0 when never set.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"

namespace rinto {

class BitStream;

struct SystemData {
    std::vector<s16> values;

    // The file's 16-bit count bounds the number of values.
    static constexpr size_t kMaxValues = 0xFFFF;

    // 0 for a negative index and beyond the end.
    int GetValue(int index) const;
    // Stores the low 16 bits of value. An index beyond the end grows the values, zero-filled, to
    // (index + 64) rounded down to a multiple of 64. False (nothing stored, a log line) for a
    // negative index or one that would grow past kMaxValues.
    bool SetValue(int index, int value);
    void Reset() { values.clear(); }

    bool Serialize(BitStream& stream) const;
    bool Deserialize(BitStream& stream, int version);

    bool operator==(const SystemData&) const = default;
};

}  // namespace rinto
