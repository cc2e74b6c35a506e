/*
 * Applies story commands to the game state, with no playing of its own. Layer commands first
 * resolve their target to a list of channels (id, slot and page) or to a single property array,
 * then change the records behind it. The back page is built up between wipes: LAYERBACK moves ids
 * to it, loads and unloads then change its records, and WIPE copies them to the front and resets
 * the page flags. State must therefore be decoded in story order, since a command's effect depends
 * on the page and selection left by earlier ones.
 */
#include "adv/StoryDecoder.h"

#include <algorithm>
#include <cstring>

#include "adv/GameState.h"
#include "adv/commands/SoundCommand.h"
#include "host/Log.h"
#include "script/StoryCommand.h"

namespace rinto {
namespace {

// The recorded effect channel, null outside 0 ... 31.
ADV::GameState::SEChannel* FindChannel(ADV::GameState& state, int channel) {
    return ADV::SoundCommand::IsRecordedChannel(channel) ? &state.se[channel] : nullptr;
}

}  // namespace

// The hook runs first, so it still sees the old position. Callers in turn count before they change
// their own fields, which lets the hook see the state as it was before the command.
void StoryDecoder::CountPosition(GameState& state, Hooks& hooks) {
    hooks.OnCountPosition();
    ++state.position;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsEXIT& args) {
    // An EXIT with its flag set is a no-operation (the scene makes a NOP of it).
    if (!args.flag) state.exiting = true;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsMSGINIT& args) {
    state.windowStyle = args.style;
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsMSGSET& args) {
    // Only a message outside an event counts a position. EVBEGIN and EVEND count one each, so an
    // event with five messages adds two positions, not seven.
    if (state.event < 0) CountPosition(state, hooks);
    // A message without a read flag counts as read: skip mode may pass it.
    state.messageRead = args.readId < 0 || hooks.IsMessageRead(args.readId);
    // A non-null text also marks that a message is up, which SELECT tests before it counts a
    // position.
    state.messageText = args.text;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsMSGCLOSE&) {
    state.messageText = nullptr;
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSELECT& args,
                          Choices& choices) {
    choices = Choices();
    // With a message up no position is counted here; choices.counted tells the caller which case
    // applied.
    if (!state.messageText) {
        CountPosition(state, hooks);
        choices.counted = true;
    }
    for (int i = 0; i < args.count && i < Choices::kMax; ++i) {
        if (((args.mask >> i) & 1) == 0) continue;
        // The seen flag is looked up by item index, but the bit is set by shown position. With
        // count 4, mask 0b1011 and setId 100, items 0, 1 and 3 are shown; if flag 103 is seen, bit
        // 2 is set, as item 3 is the third shown. A negative setId means no lookup. The bit must
        // be set before count goes up in the next line.
        if (args.setId >= 0 && hooks.IsChoiceSeen(args.setId + i)) choices.attributes |= 1u << choices.count;
        choices.items[choices.count++] = i;
    }
    choices.attributes |= static_cast<unsigned>(args.mask) & kShuffleBit;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsSAVEINFO& args) {
    if (args.slot < 0 || args.slot > 1) {
        host::Log("ADV : SAVEINFO slot %d refused (0 or 1)", args.slot);
        return;
    }
    // Only the pending text changes here; AUTOSAVE makes it current. A null text becomes an empty
    // one.
    state.saveInfo[args.slot].pending = args.text ? args.text : "";
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsAUTOSAVE&) {
    CountPosition(state, hooks);
    // Copies both slots and leaves pending as it was, so a later AUTOSAVE without a new SAVEINFO
    // keeps the same texts.
    for (GameState::SaveInfo& info : state.saveInfo) info.current = info.pending;
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsEVBEGIN& args) {
    CountPosition(state, hooks);
    state.event = args.event;
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsEVEND&) {
    CountPosition(state, hooks);
    state.event = -1;
}

// ---- Layers --------------------------------------------------------------------------------

namespace {

using GameState = ADV::GameState;
using Record = GameState::LayerRecord;

constexpr int kFront = LayerTargets::PAGE_FRONT;
constexpr int kBack = LayerTargets::PAGE_BACK;
constexpr int kLoadBit = 1;         // LAYERLOAD flags: keep the layer already there
constexpr int kRelativeBit = 0x80;  // LAYERCTRL flags: add to the stored value

// Type -1 is what marks a record as holding no layer; LAYERLOAD's keep test and WIPE's freeing of
// slots both rely on it.
void ClearRecord(Record& record) {
    record.type = -1;
    record.layerId = 0;
    std::fill(std::begin(record.params), std::end(record.params), 0);
    GameState::ResetProperties(record.properties);
}

// The back page is about to hold a layer of its own in the slot. A back page that held nothing
// there starts from an empty record (what an earlier wipe left in it is not this page's); one that
// held a copy of the front keeps the copy's record, which LAYERBACK made from the front's.
Record& TakeBackRecord(GameState::LayerSlot& slot) {
    if (!slot.backUsed) ClearRecord(slot.back);
    slot.backUsed = true;
    slot.backOwn = true;
    return slot.back;
}

bool IsPropertyValid(int index, const char* command) {
    if (index >= 0 && index < GameState::kProperties) return true;
    host::Log("ADV : %s property %d refused (0 ... %d)", command, index, GameState::kProperties - 1);
    return false;
}

}  // namespace

bool StoryDecoder::IsTargetValid(int target, const char* command) {
    if (target >= TARGET_SELECTED && target < kLayerIds) return true;
    host::Log("ADV : %s target %d refused (a layer id 0 ... %d, or -1 ... -4)", command, target,
              kLayerIds - 1);
    return false;
}

// Targets -1 to -3 pass the range check and give false without a log line; only values out of
// range are logged.
bool StoryDecoder::IsLayerTarget(int target, const char* command) {
    return IsTargetValid(target, command) && (target >= 0 || target == TARGET_SELECTED);
}

// Appends without clearing, so callers reset targets first. An id that has no slot yields no
// channel, but the kind is still set, and callers then loop zero times. The page stored in each
// channel is the one the id addresses at this moment.
void StoryDecoder::CollectChannels(const GameState& state, int target, Targets& targets) {
    targets.kind = Targets::KIND_CHANNELS;
    if (target >= 0) {
        const int slot = state.allocator.Find(target);
        if (slot >= 0) targets.Add(target, slot, state.pageOfId[target]);
        return;
    }
    EnumSelectedLayers(state, [&](int id, int slot) { targets.Add(id, slot, state.pageOfId[id]); });
}

bool StoryDecoder::CollectTargets(GameState& state, int target, const char* command, Targets& targets) {
    targets = Targets();
    if (!IsTargetValid(target, command)) return false;
    switch (target) {
        case TARGET_SCREEN:
            targets.kind = Targets::KIND_SCREEN;
            break;
        case TARGET_PAGE:
            targets.kind = Targets::KIND_PAGE;
            // LAYERBACK with -2 sets pageSelect and WIPE clears it, so the same target means a
            // different page between the two.
            targets.page = state.pageSelect ? kBack : kFront;
            break;
        case TARGET_WINDOW:
            targets.kind = Targets::KIND_WINDOW;
            break;
        default:
            CollectChannels(state, target, targets);
            break;
    }
    return true;
}

Record& StoryDecoder::GetRecord(GameState& state, const Channel& channel) {
    GameState::LayerSlot& slot = state.slots[channel.slot];
    return channel.page == kBack ? slot.back : slot.front;
}

// The channel index matters only for KIND_CHANNELS, where it must be below targets.count. The
// pointer leads into state itself, so writing through it changes the stored values.
StoryDecoder::PropertyArray* StoryDecoder::GetProperties(GameState& state, const Targets& targets,
                                                         int channel) {
    switch (targets.kind) {
        case Targets::KIND_SCREEN:
            return &state.screenProperties;
        case Targets::KIND_PAGE:
            return targets.page == kBack ? &state.backProperties : &state.frontProperties;
        case Targets::KIND_WINDOW:
            return &state.windowProperties;
        case Targets::KIND_CHANNELS:
            return &GetRecord(state, targets.channels[channel]).properties;
        case Targets::KIND_NONE:
            break;
    }
    return nullptr;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERSELECT& args) {
    int low = std::clamp(args.low, 0, kLayerIds - 1);
    int high = std::clamp(args.high, 0, kLayerIds - 1);
    // Both ends are clamped before the swap: low 2000 and high 5 become 1023 and 5, then 5 to
    // 1023. EnumSelectedLayers and the page fill in LAYERBACK need low not above high.
    if (high < low) std::swap(low, high);
    state.selectionLow = static_cast<u16>(low);
    state.selectionHigh = static_cast<u16>(high);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERINIT& args, Targets& targets) {
    if (!CollectTargets(state, args.target, "LAYERINIT", targets)) return;
    // A screen, page or window target has no channels but one property array, so the loop runs
    // once for it.
    const int count = targets.kind == Targets::KIND_CHANNELS ? targets.count : 1;
    for (int k = 0; k < count; ++k) {
        if (PropertyArray* properties = GetProperties(state, targets, k))
            GameState::ResetProperties(*properties);
    }
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERLOAD& args, Targets& targets,
                          u32& keepMask) {
    targets = Targets();
    keepMask = 0;
    if (!IsLayerTarget(args.target, "LAYERLOAD")) return;
    targets.kind = Targets::KIND_CHANNELS;
    // A failed allocation drops only that id; the remaining ids of a selection are still tried.
    auto alloc = [&](int id) {
        const int slot = state.allocator.Alloc(id);
        if (slot < 0) {
            host::Log("layerbank allocation failed.\n");
            return;
        }
        targets.Add(id, slot, state.pageOfId[id]);
    };
    if (args.target >= 0) {
        alloc(args.target);
    } else {
        // Goes through every id of the range, not just the allocated ones as EnumSelectedLayers
        // does, because loading is what gives an id its slot.
        for (int id = state.selectionLow; id <= state.selectionHigh; ++id) alloc(id);
    }
    for (int k = 0; k < targets.count; ++k) {
        const Channel& channel = targets.channels[k];
        GameState::LayerSlot& slot = state.slots[channel.slot];
        // On a back page that held nothing in this slot, TakeBackRecord clears the record first.
        // Its type is then -1, so the keep test below fails and stale properties are not carried
        // over.
        Record& record = channel.page == kBack ? TakeBackRecord(slot) : slot.front;
        // Must be read before the type is overwritten below. The flag alone is not enough: with an
        // empty record there is no layer to keep, and the load counts as a new one.
        const bool keep = (args.flags & kLoadBit) != 0 && record.type >= 0;
        // The bit is the channel's place in targets, neither its slot nor its id: if the second
        // channel alone is kept, the mask is 2.
        if (keep) keepMask |= 1u << k;
        record.type = args.type;
        std::copy(std::begin(args.params), std::end(args.params), record.params);
        // A kept layer also keeps its layerId, not just its properties; the type and parameters
        // are replaced in both cases.
        if (!keep) {
            GameState::ResetProperties(record.properties);
            record.layerId = channel.id;
        }
    }
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERUNLOAD& args, Targets& targets) {
    targets = Targets();
    if (!IsLayerTarget(args.target, "LAYERUNLOAD")) return;
    CollectChannels(state, args.target, targets);
    for (int k = 0; k < targets.count; ++k) {
        const Channel& channel = targets.channels[k];
        GameState::LayerSlot& slot = state.slots[channel.slot];
        if (channel.page == kBack) {
            // The slot stays allocated, since the front page may still show its layer. The empty
            // type reaches the front with the next WIPE, which then frees the slot.
            TakeBackRecord(slot).type = -1;
            continue;
        }
        // The id goes: nothing of it stays on either page.
        slot.front.type = -1;
        slot.back.type = -1;
        slot.backUsed = false;
        slot.backOwn = false;
        // Freeing inside the loop is fine because the channels were collected beforehand; the
        // allocator is no longer being enumerated.
        state.allocator.Dealloc(channel.id);
    }
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERCTRL& args, Targets& targets,
                          int (&values)[Targets::kMax]) {
    // Cleared before the checks, so a refused command leaves zeros and not whatever the caller's
    // array held.
    std::fill(std::begin(values), std::end(values), 0);
    targets = Targets();
    if (!IsPropertyValid(args.property, "LAYERCTRL")) return;
    if (!CollectTargets(state, args.target, "LAYERCTRL", targets)) return;
    const int value = args.params[0];
    const bool relative = (args.params[2] & kRelativeBit) != 0;
    const int count = targets.kind == Targets::KIND_CHANNELS ? targets.count : 1;
    for (int k = 0; k < count; ++k) {
        PropertyArray* properties = GetProperties(state, targets, k);
        if (!properties) continue;
        int& stored = (*properties)[args.property];
        // With 100 stored and a value of 20, a relative command stores 120 and an absolute one 20.
        // The sum builds on the stored target value, so several relative commands in a row add up.
        stored = relative ? stored + value : value;
        values[k] = stored;
    }
}

// Writes nothing to the state; it only resolves what to wait for. The properties are gathered
// before the target is checked, so a refused target leaves them filled but targets empty.
void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERWAIT& args, Targets& targets,
                          Properties& properties) {
    properties = Properties();
    const int count = std::clamp(args.count, 0, snr::kLayerWaitProperties);
    for (int i = 0; i < count; ++i) {
        // Refused entries are closed up: properties 3, 75 and 10 give items 3 and 10 with a count
        // of 2.
        if (IsPropertyValid(args.properties[i], "LAYERWAIT"))
            properties.items[properties.count++] = args.properties[i];
    }
    CollectTargets(state, args.target, "LAYERWAIT", targets);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERBACK& args, Targets& targets,
                          bool& copied) {
    targets = Targets();
    copied = false;
    if (!IsTargetValid(args.target, "LAYERBACK")) return;
    if (args.target == TARGET_PAGE) {
        targets.kind = Targets::KIND_PAGE;
        targets.page = kBack;
        // Only the first -2 since the last WIPE copies the front's properties. A repeat must not,
        // or it would undo changes already made to the back page's group.
        if (!state.pageSelect) {
            state.pageSelect = true;
            std::copy(std::begin(state.frontProperties), std::end(state.frontProperties),
                      state.backProperties);
            copied = true;
        }
        return;
    }
    // The screen and the window have no back page, so -1 and -3 end here with no targets.
    if (args.target != TARGET_SELECTED && args.target < 0) return;
    targets.kind = Targets::KIND_CHANNELS;
    // Only an id still on the front page gets a copy; one already on the back page keeps its own.
    if (args.target >= 0) {
        const int slot = state.allocator.Find(args.target);
        if (slot >= 0 && state.pageOfId[args.target] == kFront) targets.Add(args.target, slot, kBack);
        // The page changes even for an id without a slot, so a later LAYERLOAD of that id goes to
        // the back page.
        state.pageOfId[args.target] = kBack;
    } else {
        EnumSelectedLayers(state, [&](int id, int slot) {
            if (state.pageOfId[id] == kFront) targets.Add(id, slot, kBack);
        });
        // Must follow the enumeration, whose callback picks ids still on the front page. The end
        // of std::fill is exclusive, hence the + 1: a selection of 10 to 12 marks three ids.
        std::fill(state.pageOfId + state.selectionLow, state.pageOfId + state.selectionHigh + 1, kBack);
    }
    for (int k = 0; k < targets.count; ++k) {
        GameState::LayerSlot& slot = state.slots[targets.channels[k].slot];
        // Copies the whole record, so later changes on the back page leave the front's alone until
        // the WIPE. backOwn stays false while the back holds just this copy; a load or unload
        // there sets it.
        slot.back = slot.front;
        slot.backUsed = true;
        slot.backOwn = false;
    }
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsLAYERSWAP& args, Targets& targets) {
    targets = Targets();
    const int ids[2] = {args.first, args.second};
    // Both ids are checked before anything is exchanged, so a refused swap leaves no half-done
    // change.
    for (const int id : ids) {
        if (id < 0 || id >= kLayerIds) {
            host::Log("ADV : LAYERSWAP of layer %d refused (a layer id 0 ... %d)", id, kLayerIds - 1);
            return;
        }
    }
    if (ids[0] == ids[1]) return;
    targets.kind = Targets::KIND_CHANNELS;
    state.allocator.Swap(ids[0], ids[1]);
    std::swap(state.pageOfId[ids[0]], state.pageOfId[ids[1]]);
    for (const int id : ids) {
        // Looked up after the exchange. If id 3 had slot 0 on the front page and id 7 slot 1 on
        // the back, id 3 now finds slot 1 on the back and id 7 slot 0 on the front. An id left
        // without a slot gets no channel.
        const int slot = state.allocator.Find(id);
        if (slot < 0) continue;
        // Both pages' layers in the slot are this id's now (the front one while the back page
        // prepares its next look), so both take its id as their drawing order.
        state.slots[slot].front.layerId = id;
        state.slots[slot].back.layerId = id;
        targets.Add(id, slot, state.pageOfId[id]);
    }
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsMOVIEWAIT& args, Targets& targets) {
    targets = Targets();
    if (!IsLayerTarget(args.target, "MOVIEWAIT")) return;
    CollectChannels(state, args.target, targets);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsANIMEWAIT& args, Targets& targets) {
    targets = Targets();
    if (!IsLayerTarget(args.target, "ANIMEWAIT")) return;
    CollectChannels(state, args.target, targets);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsWIPE&, Commit& commit) {
    commit = Commit();
    int ids[LayerAllocator::kSlots];
    // The ids are copied out first because the loop below may free some of them.
    const int count = state.allocator.GetChannels(ids);
    for (int i = 0; i < count; ++i) {
        const int id = ids[i];
        if (state.pageOfId[id] != kBack) continue;
        const int slotIndex = state.allocator.Find(id);
        GameState::LayerSlot& slot = state.slots[slotIndex];
        // An id on the back page that never put anything there shows its front layer on.
        if (!slot.backUsed) continue;
        // Bits in changedSlots go by slot index, unlike LAYERLOAD's keepMask: a change in slot 5
        // sets 1 << 5.
        slot.front = slot.back;
        commit.changedSlots |= 1u << slotIndex;
        // This is where a layer unloaded on the back page finally gives up its slot.
        if (slot.front.type < 0) state.allocator.Dealloc(id);
    }
    // The wipe leaves the back page empty, a copy of nothing.
    for (GameState::LayerSlot& slot : state.slots) slot.backUsed = slot.backOwn = false;
    // Only after the loop, which needs the old pages to tell what to commit. It covers all ids,
    // including those that never had a slot.
    std::fill(std::begin(state.pageOfId), std::end(state.pageOfId), kFront);
    // Without an earlier LAYERBACK of -2 the group commands wrote to the front's array, so there
    // is nothing to bring over and the front's values stand.
    if (state.pageSelect) {
        state.pageSelect = false;
        std::copy(std::begin(state.backProperties), std::end(state.backProperties), state.frontProperties);
        commit.properties = true;
    }
    // The new back page takes the new front page's properties (ScreenLayer::SetWiper).
    std::copy(std::begin(state.frontProperties), std::end(state.frontProperties), state.backProperties);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERINIT& args) {
    Targets targets;
    Decode(state, hooks, args, targets);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERLOAD& args) {
    Targets targets;
    u32 keepMask = 0;
    Decode(state, hooks, args, targets, keepMask);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERUNLOAD& args) {
    Targets targets;
    Decode(state, hooks, args, targets);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERCTRL& args) {
    Targets targets;
    // Needs no initial values, as the full decode fills the array before anything else.
    int values[Targets::kMax];
    Decode(state, hooks, args, targets, values);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERWAIT& args) {
    Targets targets;
    Properties properties;
    Decode(state, hooks, args, targets, properties);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERBACK& args) {
    Targets targets;
    bool copied = false;
    Decode(state, hooks, args, targets, copied);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsLAYERSWAP& args) {
    Targets targets;
    Decode(state, hooks, args, targets);
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsWIPE& args) {
    Commit commit;
    Decode(state, hooks, args, commit);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsBGMPLAY& args) {
    // Music played once is recorded as -1, so the state names no music to restore, and any looping
    // music recorded before is forgotten. The volume is stored either way.
    state.bgm.id = args.once ? -1 : args.id;
    state.bgm.volume = ADV::SoundCommand::Level(args.volume);
    state.bgm.once = args.once;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsBGMSTOP&) {
    // The volume is left as it was; only the id says whether music is recorded.
    state.bgm.id = -1;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsBGMVOL& args) {
    state.bgm.volume = ADV::SoundCommand::Level(args.volume);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsSEPLAY& args) {
    GameState::SEChannel* channel = FindChannel(state, args.channel);
    if (!channel) return;
    // A one-shot effect also replaces the loop recorded on its channel: loop 12 on channel 4
    // followed by a single effect 30 there leaves -1.
    channel->id = args.once ? -1 : args.id;
    channel->volume = ADV::SoundCommand::Level(args.volume);
    channel->pan = ADV::SoundCommand::Level(args.pan);
    channel->kind = args.param;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsSESTOP& args) {
    // Volume and pan keep their last values; an id of -1 marks the channel as having no loop.
    if (GameState::SEChannel* channel = FindChannel(state, args.channel)) channel->id = -1;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsSESTOPALL&) {
    for (GameState::SEChannel& channel : state.se) channel.id = -1;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsSEVOL& args) {
    // Stored whether or not a loop is recorded on the channel; the next SEPLAY there overwrites
    // it.
    if (GameState::SEChannel* channel = FindChannel(state, args.channel))
        channel->volume = ADV::SoundCommand::Level(args.volume);
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsSEPAN& args) {
    if (GameState::SEChannel* channel = FindChannel(state, args.channel))
        channel->pan = ADV::SoundCommand::Level(args.pan);
}

}  // namespace rinto
