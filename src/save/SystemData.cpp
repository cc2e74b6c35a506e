/*
 * Holds the values in a vector that grows in blocks of 64 and stores them in a bit stream as an
 * aligned 16-bit count followed by 16 bits for each value.
 */
#include "save/SystemData.h"

#include "base/BitStream.h"
#include "host/Log.h"

namespace rinto {

int SystemData::GetValue(int index) const {
    if (index < 0 || size_t(index) >= values.size()) return 0;
    return values[size_t(index)];
}

bool SystemData::SetValue(int index, int value) {
    if (index < 0) {
        host::Log("SystemData : negative index %d\n", index);
        return false;
    }
    const size_t i = size_t(index);
    if (i >= values.size()) {
        // Index 63 gives 127 / 64 * 64 = 64 and index 64 gives 128, so the new size is above the
        // index.
        const size_t grown = (i + 64) / 64 * 64;
        // The last multiple of 64 within 65535 is 65472, so growth can reach index 65471 at most.
        if (grown > kMaxValues) {
            host::Log("SystemData : index %d is beyond what the save file holds\n", index);
            return false;
        }
        values.resize(grown, 0);
    }
    values[i] = s16(value);
    return true;
}

bool SystemData::Serialize(BitStream& stream) const {
    if (values.size() > kMaxValues) {
        host::Log("SystemData : %zu values are too many to save\n", values.size());
        return false;
    }
    stream.AlignOffset();
    stream.WriteInt(16, int(values.size()));
    for (s16 value : values) stream.WriteInt(16, value);
    return true;
}

bool SystemData::Deserialize(BitStream& stream, int /*version*/) {
    stream.AlignOffset();
    std::vector<s16> read(size_t(stream.ReadInt(16)));
    for (s16& value : read) value = s16(stream.ReadIntSigned(16));
    values = std::move(read);
    return true;
}

}  // namespace rinto
