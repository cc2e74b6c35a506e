// Maps the scenario's layer ids (channels 0 ... 1023) onto the 32 slots (banks) of the screen's
// pages. A plain value: the adventure scene keeps it in its game state and saves it whole.
// Not thread-safe.
#pragma once

#include "base/Types.h"

namespace rinto {

class LayerAllocator {
public:
    static constexpr int kChannels = 1024;
    static constexpr int kSlots = 32;

    LayerAllocator() { Clear(); }

    void Clear();
    // The channel's slot; a new one when it has none. -1 when every slot is in use or the
    // channel is outside 0 ... 1023.
    int Alloc(int channel);
    // Frees the channel's slot, which is the next one Alloc hands out. Nothing for a channel
    // without a slot.
    void Dealloc(int channel);
    // -1 when the channel has no slot.
    int Find(int channel) const;
    // The two channels exchange their slots (or their lack of one).
    void Swap(int channelA, int channelB);
    // Channels (or slots) in use, in slot order, written to `out` (32 ints is always enough;
    // null only counts). Returns the number in use.
    int GetChannels(int* out) const;
    int GetBanks(int* out) const;
    int GetUsedCount() const { return used_; }

private:
    static constexpr u8 kNoSlot = kSlots;
    static constexpr u16 kNoChannel = kChannels;
    static bool IsChannel(int channel) { return channel >= 0 && channel < kChannels; }

    int freeSlots_[kSlots];
    int used_ = 0;
    u8 slotOf_[kChannels];
    u16 channelOf_[kSlots];
};

}  // namespace rinto
