// The decode half of the story commands: what each command writes into the game state the
// moment the machine decodes it. Live play, the scene loader's replay and look-ahead clones
// (and whatever else rebuilds a story's state from its history) decode through here, so what a
// loaded game shows cannot drift from what was played.
//
// Decoding reads nothing but the game state, the record and the hooks, so it may run on any
// thread that owns the state.
#pragma once

#include "adv/ADV.h"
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

private:
    static void CountPosition(GameState& state, Hooks& hooks);
};

}  // namespace rinto
