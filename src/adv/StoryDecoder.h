// The decode half of the story commands: what each command writes into the game state the
// moment the machine decodes it. This is the one place a command's effect on the state is
// written. Live play, the scene loader's replay and look-ahead clones decode through here (each
// command's constructor calls its Decode), and so must anything else that rebuilds a story's
// state from a save (the slot thumbnails, the backlog): either replay a Context built with
// ADV::CommandBuilder through ADV::SceneLoader::Replay, which also takes the choices and system
// values from the history, or call Decode(state, hooks, args) from a listener of its own. What
// a thumbnail or a loaded game shows then cannot drift from what was played.
//
// Every command has Decode(state, hooks, args). Some also have a form that hands back what
// they address (the layer commands' Targets, a choice's shown items) for their play half; the
// commands themselves use that one.
//
// Decoding reads nothing but the game state, the record and the hooks, so it may run on any
// thread that owns the state. Records the state cannot hold (a layer id past 1023, a property
// past 59, a save-information slot other than 0 and 1) are refused with a log line and change
// nothing.
#pragma once

#include "adv/ADV.h"
#include "adv/GameState.h"
#include "adv/LayerTargets.h"
#include "base/Types.h"
#include "layers/LayerAllocator.h"
#include "script/ScriptFormat.h"
#include "script/Scripter.h"

namespace rinto {

class StoryDecoder {
public:
    using GameState = ADV::GameState;

    // What a decode needs from outside the game state.
    class Hooks {
    public:
        virtual ~Hooks() = default;
        // Just before the position counter goes up by one (a context takes its snapshots here).
        virtual void OnCountPosition() = 0;
        virtual bool IsMessageRead(int readId) const = 0;
        virtual bool IsChoiceSeen(int flag) const = 0;
    };

    // The choices a SELECT shows: the enabled items in item order.
    struct Choices {
        static constexpr int kMax = snr::kSelectItems;
        int count = 0;
        int items[kMax] = {};  // the item index of each shown entry
        // Bit k: shown entry k was chosen before; plus the item mask's shuffle bit (0x1000).
        unsigned attributes = 0;
        // The SELECT counted a position when it was decoded (no message was shown).
        bool counted = false;
    };
    static constexpr unsigned kShuffleBit = 0x1000;

    // The layer commands' target: a layer id 0 ... 1023, or one of these.
    enum : int {
        TARGET_SCREEN = -1,    // the screen layer's own properties
        TARGET_PAGE = -2,      // the page group chosen by page select
        TARGET_WINDOW = -3,    // the message window and the choice layer together
        TARGET_SELECTED = -4,  // every allocated id of the selection (LAYERSELECT)
    };
    static constexpr int kLayerIds = LayerAllocator::kChannels;

    using Targets = LayerTargets;
    using Channel = LayerTargets::Channel;

    // The properties LAYERWAIT waits for, those outside 0 ... 59 left out.
    struct Properties {
        int count = 0;
        int items[snr::kLayerWaitProperties] = {};
    };

    // What WIPE's decode committed from the back page to the front page.
    struct Commit {
        u32 changedSlots = 0;     // bit i: slot i now holds what the back page prepared
        bool properties = false;  // the back page's group properties became the front's
    };

    // LAYERSELECT: the bounds clamped to 0 ... 1023, low first.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERSELECT& args);
    // LAYERINIT: the stored properties of the target back to the defaults.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERINIT& args, Targets& targets);
    // LAYERLOAD: ids get slots (a failure writes "layerbank allocation failed." and skips the
    // id) and their page's record the type and parameters. Bit k of `keepMask`: channel k keeps
    // the layer there (flags bit 0 over a loaded record), so its properties stay.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERLOAD& args, Targets& targets,
                       u32& keepMask);
    // LAYERUNLOAD: a back-page id empties its back record; a front-page id frees its slot.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERUNLOAD& args,
                       Targets& targets);
    // LAYERCTRL: the value stored into the property (added with flags bit 7). `values[k]` is
    // channel k's stored value afterwards (values[0] for the other targets): where a skipped
    // move must land.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERCTRL& args, Targets& targets,
                       int (&values)[Targets::kMax]);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERWAIT& args, Targets& targets,
                       Properties& properties);
    // LAYERBACK: ids still on the front page get a copy on the back page and address it from
    // now on; -2 makes the page group commands address the back page (`copied`: its properties
    // were taken from the front now).
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERBACK& args, Targets& targets,
                       bool& copied);
    // LAYERSWAP: the two ids exchange slots and pages; a channel per id that has a slot.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERSWAP& args, Targets& targets);
    // MOVIEWAIT, ANIMEWAIT: channels of ids and -4 only.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsMOVIEWAIT& args, Targets& targets);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsANIMEWAIT& args, Targets& targets);
    // WIPE: the back page is committed to the front page; afterwards the back page holds
    // nothing and every id addresses the front page.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsWIPE& args, Commit& commit);

    // The same decodes for callers that keep only the state and play nothing (a route walk, the
    // replays behind thumbnails and the backlog): what a play half would use is left out, so
    // `Decode(state, hooks, args)` serves every command.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERINIT& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERLOAD& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERUNLOAD& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERCTRL& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERWAIT& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERBACK& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERSWAP& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsWIPE& args);
    // A choice is decoded with the items it shows: whoever decodes one must answer it.
    static void Decode(GameState&, Hooks&, const Scripter::ArgsSELECT&) = delete;

    // Calls callback(id, slot) for every allocated id from the selection's low to its high bound:
    // in increasing order, or, when fewer ids are allocated than the range is long, in the
    // allocator's slot order.
    template <class Callback>
    static void EnumSelectedLayers(const GameState& state, Callback&& callback) {
        const int low = state.selectionLow;
        const int high = state.selectionHigh;
        if (high < low) return;
        const LayerAllocator& allocator = state.allocator;
        if (allocator.GetUsedCount() < high - low + 1) {
            int ids[LayerAllocator::kSlots];
            const int count = allocator.GetChannels(ids);
            for (int i = 0; i < count; ++i) {
                if (ids[i] >= low && ids[i] <= high) callback(ids[i], allocator.Find(ids[i]));
            }
            return;
        }
        for (int id = low; id <= high; ++id) {
            const int slot = allocator.Find(id);
            if (slot >= 0) callback(id, slot);
        }
    }

    using PropertyArray = int[GameState::kProperties];
    // The stored properties a target addresses: channel k's record for KIND_CHANNELS, else the
    // screen, page group or window array. Null for KIND_NONE.
    static PropertyArray* GetProperties(GameState& state, const Targets& targets, int channel);
    // The record of the page the channel addresses.
    static GameState::LayerRecord& GetRecord(GameState& state, const Channel& channel);

    // Commands that change nothing in the game state.
    template <class Args>
    static void Decode(GameState& /*state*/, Hooks& /*hooks*/, const Args& /*args*/) {}

    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsEXIT& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsMSGINIT& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsMSGSET& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsMSGCLOSE& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSELECT& args, Choices& choices);
    // Slots other than 0 and 1 are refused with a log line.
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSAVEINFO& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsAUTOSAVE& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsEVBEGIN& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsEVEND& args);

    // Sound: the music and the looping effects a load restores. Records that address an effect
    // channel outside 0 ... 31 change nothing (their commands refuse them).
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsBGMPLAY& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsBGMSTOP& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsBGMVOL& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSEPLAY& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSESTOP& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSESTOPALL& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSEVOL& args);
    static void Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSEPAN& args);

private:
    static void CountPosition(GameState& state, Hooks& hooks);
    // The channels of an id (when allocated) or of the selection.
    static void CollectChannels(const GameState& state, int target, Targets& targets);
    // The screen, page, window or channel targets; false, logged, for an id past 1023 or a
    // target below -4.
    static bool CollectTargets(GameState& state, int target, const char* command, Targets& targets);
    static bool IsTargetValid(int target, const char* command);
    // A valid target that addresses layers: an id or the selection (-1 ... -3 do nothing here).
    static bool IsLayerTarget(int target, const char* command);
};

}  // namespace rinto
