/*
 * Hands out slots from a stack in freeSlots_: the entries from used_ upward are the free slots,
 * and those below it are stale. slotOf_ and channelOf_ map in opposite directions and are always
 * changed together, so a lookup from either side needs no search.
 */
#include "layers/LayerAllocator.h"

#include <utility>

namespace rinto {

void LayerAllocator::Clear() {
    used_ = 0;
    for (int i = 0; i < kSlots; ++i) {
        freeSlots_[i] = i;
        channelOf_[i] = kNoChannel;
    }
    for (u8& slot : slotOf_) slot = kNoSlot;
}

int LayerAllocator::Alloc(int channel) {
    if (!IsChannel(channel)) return -1;
    if (slotOf_[channel] != kNoSlot) return slotOf_[channel];
    if (used_ >= kSlots) return -1;
    const int slot = freeSlots_[used_++];
    slotOf_[channel] = u8(slot);
    channelOf_[slot] = u16(channel);
    return slot;
}

void LayerAllocator::Dealloc(int channel) {
    if (!IsChannel(channel) || slotOf_[channel] == kNoSlot) return;
    const int slot = slotOf_[channel];
    slotOf_[channel] = kNoSlot;
    channelOf_[slot] = kNoChannel;
    // Channels 5, 6 and 7 take slots 0, 1 and 2 after Clear. Freeing 5 writes 0 to freeSlots_[2]
    // and leaves used_ at 2, so the next Alloc returns 0.
    freeSlots_[--used_] = slot;
}

int LayerAllocator::Find(int channel) const {
    if (!IsChannel(channel) || slotOf_[channel] == kNoSlot) return -1;
    return slotOf_[channel];
}

void LayerAllocator::Swap(int channelA, int channelB) {
    if (channelA == channelB || !IsChannel(channelA) || !IsChannel(channelB)) return;
    std::swap(slotOf_[channelA], slotOf_[channelB]);
    // A channel that received kNoSlot has no reverse entry, and that value would index past
    // channelOf_.
    if (slotOf_[channelA] != kNoSlot) channelOf_[slotOf_[channelA]] = u16(channelA);
    if (slotOf_[channelB] != kNoSlot) channelOf_[slotOf_[channelB]] = u16(channelB);
}

int LayerAllocator::GetChannels(int* out) const {
    if (out != nullptr) {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (channelOf_[slot] != kNoChannel) *out++ = channelOf_[slot];
        }
    }
    return used_;
}

int LayerAllocator::GetBanks(int* out) const {
    if (out != nullptr) {
        for (int slot = 0; slot < kSlots; ++slot) {
            if (channelOf_[slot] != kNoChannel) *out++ = slot;
        }
    }
    return used_;
}

}  // namespace rinto
