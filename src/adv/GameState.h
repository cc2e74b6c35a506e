// The whole restorable state of a story: a plain record that the story commands update the
// moment they are decoded (StoryDecoder), live and in replays alike. Snapshots and look-ahead
// clones copy it whole; the scene loader rebuilds the screen, the music and the looping effects
// from it after a replay.
#pragma once

#include "adv/ADV.h"
#include "layers/Layer.h"
#include "layers/LayerAllocator.h"

namespace rinto {

struct ADV::GameState {
    static constexpr int kProperties = Layer::PROP_COUNT;
    static constexpr int kSlots = LayerAllocator::kSlots;
    static constexpr int kLayerIds = LayerAllocator::kChannels;
    static constexpr int kSEChannels = 32;
    static constexpr int kLoadParams = 8;

    // One layer as the scenario loaded it.
    struct LayerRecord {
        int type;     // loader type (CreateLayerLoader), -1 = empty
        int layerId;  // the scenario's id, also the layer's sub-z
        int params[kLoadParams];
        int properties[kProperties];
    };

    // Back used and back own together say how the back page holds the slot: neither, empty; used
    // only, a copy of the front layer; both, a layer of its own described by the back record.
    struct LayerSlot {
        bool backUsed;
        bool backOwn;
        LayerRecord front;
        LayerRecord back;
    };

    struct BGM {
        int id;  // -1 none
        float volume;
        int once;
    };

    struct SEChannel {
        int id;  // -1 none
        float volume;
        float pan;
        int kind;  // SEPlayer volume kind: which configured volume scales the loop
    };

    // SAVEINFO texts; pending becomes current at each chapter start (AUTOSAVE).
    struct SaveInfo {
        const char* pending;
        const char* current;
    };

    // +1 for every message decoded outside an event, every choice decoded while no message is
    // shown, every choice taken, every chapter start, event start and event end.
    int position;
    bool exiting;      // an EXIT has been decoded
    bool messageRead;  // the message shown now was read before (or has no read flag)
    int event;         // the event being played, -1 outside events
    int screenProperties[kProperties];
    bool pageSelect;  // group-property commands address the back page
    int frontProperties[kProperties];
    int backProperties[kProperties];
    int windowProperties[kProperties];  // the message window and the choice layer
    LayerAllocator allocator;
    u16 selectionLow;
    u16 selectionHigh;
    u8 pageOfId[kLayerIds];  // 0 front, 1 back
    LayerSlot slots[kSlots];
    BGM bgm;
    SEChannel se[kSEChannels];
    int windowStyle;          // the last MSGINIT
    const char* messageText;  // into the scenario; null while no message is shown
    SaveInfo saveInfo[2];

    GameState() { Clear(); }
    // Everything zero, then the defaults: no event, default properties everywhere, empty
    // records, no music, no effects, empty save information.
    void Clear();
    // The 60 default property values.
    static void ResetProperties(int (&properties)[kProperties]);
};

}  // namespace rinto
