// What a layer command addresses: the screen layer, a page group, the message window with the
// choice layer, or a list of channels (a layer id, the slot the allocator gives it and the page
// the id addresses). Collected when the command is decoded (StoryDecoder) and kept for its play
// half, which finds the live layers through ADV::EnumTargetLayers. A plain value.
#pragma once

#include "layers/LayerAllocator.h"

namespace rinto {

struct LayerTargets {
    enum KIND { KIND_NONE, KIND_SCREEN, KIND_PAGE, KIND_WINDOW, KIND_CHANNELS };
    enum PAGE { PAGE_FRONT = 0, PAGE_BACK = 1 };
    // One per slot at most: a command never addresses more layers than the pages hold.
    static constexpr int kMax = LayerAllocator::kSlots;

    struct Channel {
        int id;
        int slot;
        int page;  // PAGE_FRONT or PAGE_BACK
    };

    KIND kind = KIND_NONE;
    int page = PAGE_FRONT;  // KIND_PAGE: the page group chosen by page select when decoded
    int count = 0;
    Channel channels[kMax] = {};

    // Ignored past kMax.
    void Add(int id, int slot, int page) {
        if (count < kMax) channels[count++] = Channel{id, slot, page};
    }
};

}  // namespace rinto
