#include "adv/StoryDecoder.h"

#include "adv/GameState.h"
#include "host/Log.h"

namespace rinto {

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
    if (state.event < 0) CountPosition(state, hooks);
    // A message without a read flag counts as read: skip mode may pass it.
    state.messageRead = args.readId < 0 || hooks.IsMessageRead(args.readId);
    state.messageText = args.text;
}

void StoryDecoder::Decode(GameState& state, Hooks&, const Scripter::ArgsMSGCLOSE&) {
    state.messageText = nullptr;
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsSELECT& args,
                          Choices& choices) {
    choices = Choices();
    if (!state.messageText) {
        CountPosition(state, hooks);
        choices.counted = true;
    }
    for (int i = 0; i < args.count && i < Choices::kMax; ++i) {
        if (((args.mask >> i) & 1) == 0) continue;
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
    state.saveInfo[args.slot].pending = args.text ? args.text : "";
}

void StoryDecoder::Decode(GameState& state, Hooks& hooks, const Scripter::ArgsAUTOSAVE&) {
    CountPosition(state, hooks);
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

}  // namespace rinto
