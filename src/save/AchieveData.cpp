/*
 * Keeps the unlock flags as growable bit sets beside a list of small values, and moves both to and
 * from the save's bit stream. Mark and SetValue grow the vectors in steps and refuse a size that a
 * 16-bit count cannot hold. Serialize and Deserialize walk the same table of sets, so both sides
 * agree on the layout.
 */
#include "save/AchieveData.h"

#include "base/BitStream.h"
#include "base/Bits.h"
#include "host/Log.h"

namespace rinto {
namespace {

// The bit sets in file order; the choice values come between the second and the third.
constexpr std::vector<u32> AchieveData::*kSets[] = {
    &AchieveData::readFlags,  &AchieveData::choiceFlags, &AchieveData::pictureFlags,
    &AchieveData::musicFlags, &AchieveData::movieFlags,  &AchieveData::tipsFlags,
};
// Saving and loading both split kSets here; changing this number or the table's order changes the
// file format.
constexpr int kSetsBeforeValues = 2;

// The count includes the zero words added by growth, so a set comes back at the same size.
void WriteSet(BitStream& stream, const std::vector<u32>& set) {
    stream.WriteInt(16, int(set.size()));
    for (u32 word : set) stream.WriteInt(32, int(word));
}

std::vector<u32> ReadSet(BitStream& stream) {
    std::vector<u32> set(size_t(stream.ReadInt(16)));
    for (u32& word : set) word = u32(stream.ReadInt(32));
    return set;
}

}  // namespace

// Example: bit 8200 is bit 8 of word 256, so a set of 256 words grows to 512.
bool AchieveData::Mark(std::vector<u32>& set, u32 bit) {
    const size_t word = bit / 32;
    const u32 mask = 1u << (bit % 32);
    if (word >= set.size()) {
        const size_t grown = (word + 256) / 256 * 256;
        // Growth comes in whole steps of 256, so it ends at 65280 words; bit 2088960 would need
        // 65536 and is refused.
        if (grown > kMaxWords) {
            host::Log("AchieveData : flag %u is beyond what the save file holds\n", bit);
            // The same result as for a bit already set; only the log line tells them apart.
            return false;
        }
        set.resize(grown, 0);
    }
    if (set[word] & mask) return false;
    set[word] |= mask;
    return true;
}

bool AchieveData::IsMarked(const std::vector<u32>& set, u32 bit) {
    const size_t word = bit / 32;
    return word < set.size() && (set[word] & (1u << (bit % 32))) != 0;
}

u32 AchieveData::GetBits(const std::vector<u32>& set) {
    u32 count = 0;
    for (u32 word : set) count += BitCount(word);
    return count;
}

bool AchieveData::SetValue(std::vector<u8>& values, u32 index, int value) {
    if (value < 0 || value > kMaxValue) {
        host::Log("AchieveData : choice value %d is outside 0 ... %d\n", value, kMaxValue);
        return false;
    }
    if (index >= values.size()) {
        // Index 31 gives 32 values and index 32 gives 64. With a 64-bit size_t the sum cannot wrap
        // to a small size for an index near the top of u32.
        const size_t grown = (size_t(index) + 32) / 32 * 32;
        if (grown > kMaxValues) {
            host::Log("AchieveData : choice record %u is beyond what the save file holds\n", index);
            return false;
        }
        values.resize(grown, 0);
    }
    values[index] = u8(value);
    return true;
}

int AchieveData::GetValue(const std::vector<u8>& values, u32 index) {
    return index < values.size() ? values[index] : 0;
}

void AchieveData::Reset() {
    *this = AchieveData();
}

bool AchieveData::Serialize(BitStream& stream) const {
    // All checks come before the first write, so a refusal leaves the stream as it was. They are
    // needed because the vectors are public and can be filled without Mark or SetValue.
    for (auto set : kSets) {
        if ((this->*set).size() > kMaxWords) {
            host::Log("AchieveData : a flag set of %zu words is too large to save\n", (this->*set).size());
            return false;
        }
    }
    if (choiceValues.size() > kMaxValues) {
        host::Log("AchieveData : %zu choice values are too many to save\n", choiceValues.size());
        return false;
    }
    for (u8 value : choiceValues) {
        if (value > kMaxValue) {
            host::Log("AchieveData : choice value %u does not fit the save file\n", value);
            return false;
        }
    }
    stream.AlignOffset();
    for (int i = 0; i < kSetsBeforeValues; ++i) WriteSet(stream, this->*kSets[i]);
    stream.WriteInt(16, int(choiceValues.size()));
    for (u8 value : choiceValues) stream.WriteInt(4, value);
    for (size_t i = kSetsBeforeValues; i < std::size(kSets); ++i) WriteSet(stream, this->*kSets[i]);
    return true;
}

bool AchieveData::Deserialize(BitStream& stream, int /*version*/) {
    // Read into a fresh object, so nothing of the old flags mixes with the loaded ones.
    AchieveData read;
    stream.AlignOffset();
    for (int i = 0; i < kSetsBeforeValues; ++i) read.*kSets[i] = ReadSet(stream);
    read.choiceValues.resize(size_t(stream.ReadInt(16)));
    for (u8& value : read.choiceValues) value = u8(stream.ReadInt(4));
    for (size_t i = kSetsBeforeValues; i < std::size(kSets); ++i) read.*kSets[i] = ReadSet(stream);
    *this = std::move(read);
    return true;
}

}  // namespace rinto
