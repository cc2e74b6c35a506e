// The backlog's replay listener: it plays the story again, showing nothing, from the start of a
// game's data up to the position the data stand at, and turns what the player has read on the
// way into log entries: messages (and LOGSET texts), the choices taken and the chapter points.
// Positions are counted by the story's own decoder, so every entry's position is a jump target
// the scene's replay reaches. The choices and system values come from the data's history, as in
// a loaded game; past the target the values come from a copy of the system values, and what is
// read there is written to the copy of the history.
//
// Everything it reads was copied when it was made (the game data, the system values), so it may
// run on any one thread; the scenario is read-only.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "adv/GameState.h"
#include "adv/StoryDecoder.h"
#include "base/BitStream.h"
#include "save/GameData.h"
#include "save/SystemData.h"
#include "script/BranchHistory.h"
#include "script/StoryCommandListener.h"
#include "ui/MessageBrowser.h"

namespace rinto {

class MessageBrowser::LogBuilder : public StoryCommandListener<LogBuilder>, public StoryDecoder::Hooks {
public:
    // Why Run returned.
    enum END {
        END_DONE,     // the target, or the story's end
        END_ENOUGH,   // as many entries as asked for
        END_ABORTED,  // the running flag was cleared
        END_BUDGET,   // the instruction budget ran out
        END_FULL,     // kMaxEntries entries
    };

    // Instructions one Parse may run before the running flag is looked at again.
    static constexpr uint64_t kSliceInstructions = 100000;

    // `pages` receives the entries; null only counts them (a check). The data and the system
    // values are copied.
    LogBuilder(std::vector<PageInfo>* pages, const GameData& data, const SystemData& system);

    // Parses `scripter` (made on the data's selector and seed, with this as its listener) until
    // the replay is done or one of the limits holds: `enough` entries (0 for no limit), the
    // running flag cleared (null for none), `budget` instructions.
    END Run(Scripter& scripter, uint64_t budget, int enough, const std::atomic<bool>* running);

    template <class Args>
    void OnCommand(Scripter* /*scripter*/, const Args& /*args*/) {}
    void OnCommand(Scripter* scripter, const Scripter::ArgsEXIT& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSSET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsMSGSET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsMSGCLOSE& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsLOGSET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSAVEINFO& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsAUTOSAVE& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsEVBEGIN& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsEVEND& args);

    // Hooks of the decoder: a replay takes no snapshots and reads no flags.
    void OnCountPosition() override {}
    bool IsMessageRead(int /*readId*/) const override { return false; }
    bool IsChoiceSeen(int /*flag*/) const override { return false; }

    bool IsDone() const { return done_; }
    int GetPosition() const { return state_.position; }
    int GetEntryCount() const { return entries_; }
    // The last entry recorded before the target; 0 before any.
    int GetCurrent() const { return current_; }
    // The data with the history as the replay left it (its length: what was read or written).
    GameData TakeGameData();
    // Choice cursors of the history past the shown items, clamped to the last one.
    int GetClampedCursors() const { return clampedCursors_; }

private:
    bool BeforeTarget() const {
        return static_cast<int64_t>(state_.position) < static_cast<int64_t>(data_.position);
    }
    void Record(int type, const char* prompt, const char* text);

    std::vector<PageInfo>* pages_;
    GameData data_;
    SystemData system_;
    BitStream stream_;
    BranchHistory history_;
    // Positions, the open message, the event and the save information, as the scene keeps them.
    ADV::GameState state_;
    // A SAVEINFO slot never set shows "?".
    bool saveInfoSet_[2] = {false, false};
    bool done_ = false;
    int entries_ = 0;
    int current_ = 0;
    int clampedCursors_ = 0;
};

}  // namespace rinto
