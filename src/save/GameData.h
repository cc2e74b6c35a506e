// One saved position: not a picture of the scene but what is needed to replay the scenario to
// it — where the story started, the random seed, how far it got and the branch history.
#pragma once

#include <cstddef>
#include <vector>

#include "base/Types.h"

namespace rinto {

class BitStream;
struct RTC;

struct GameData {
    bool used = false;
    // Time of saving; year is year − 2000 modulo 256, seconds are not kept.
    u8 year = 0;
    u8 month = 0;
    u8 day = 0;
    u8 hour = 0;
    u8 minute = 0;
    s16 selector = 0;         // initial value of VM register 0
    u16 seed = 0;             // initial random seed of the VM
    u32 position = 0;         // position counter to replay to
    std::vector<u8> history;  // branch-history bit stream

    // The longest history the file's 16-bit length can hold.
    static constexpr size_t kMaxHistoryBytes = 0xFFFF;

    // Unused, every field zero, no history.
    void Reset();
    void SetTime(const RTC& time);

    // An unused record is one bit. False (with a log line) when the history is too long for the
    // file; nothing sensible was written then.
    bool Serialize(BitStream& stream) const;
    // Always succeeds for versions 0 and 1; an unused record reads back reset.
    bool Deserialize(BitStream& stream, int version);

    bool operator==(const GameData&) const = default;
};

}  // namespace rinto
