// The script context of a story: the machine (a Scripter) with the game data it was made from,
// the branch history, the command being stepped (built in the context's own command area), the
// game state the commands keep, the replay snapshots and the system values waiting to be
// written.
//
// A context is used by one thread at a time: the GL thread for the scene's context, the scene
// loader's worker for the one it replays. A context on a worker must not be live (see
// SetLive) and must read a copy of the save flags (SetFlags); the scene loader sees to both.
//
// Nothing here loops without bound: Parse runs at most kParseBudget instructions and then
// returns without a command (the stepping modes answer STEP_BUDGET), so a scenario that loops
// without a story command leaves the caller in charge; it is logged once per context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adv/ADV.h"
#include "adv/Command.h"
#include "adv/GameState.h"
#include "adv/StoryDecoder.h"
#include "base/BitStream.h"
#include "save/GameData.h"
#include "script/BranchHistory.h"
#include "script/Scripter.h"

namespace rinto {

class StoryFlags;

class ADV::Context : public Scripter, public StoryDecoder::Hooks {
public:
    static constexpr size_t kCommandAreaBytes = 1024;
    static constexpr uint64_t kParseBudget = 250000;
    // One snapshot per this many positions.
    static constexpr int kSnapShotSpacing = 200;

    // Results of the stepping modes.
    enum : int {
        STEP_STOPPED = 0,  // stepping stops at the current command
        STEP_PASSED = 1,   // a command was passed (finished and destroyed)
        STEP_BUDGET = -1,  // no command yet: the instruction budget ran out; call again
    };

    // Signs that a replayed history does not fit the scenario: a save made with another
    // version of the story.
    struct Misfit {
        int cursorsClamped = 0;    // a choice cursor past the shown items
        int readsPastHistory = 0;  // an entry read past the recorded history
        int oddWidthValues = 0;    // a system value stored in the long form though 0 or 1
        int targetsMissed = 0;     // the story ended before the target position
        // What did not fit, the first few in words, separated by "; ".
        std::string details;
        int detailCount = 0;

        bool Any() const { return cursorsClamped + readsPastHistory + oddWidthValues + targetsMissed > 0; }
        void Add(const Misfit& other);
        void Note(const std::string& detail);
    };

    // Register 0 = the data's selector, the random seed = its seed, the target position = its
    // position; the history bytes are copied and read from offset 0. Live, no command, no
    // snapshots, no pending values.
    Context(Scripter::Listener* listener, const Script* script, const GameData& data);
    ~Context() override;

    // Nothing while a command is current; otherwise runs instructions until a story command is
    // current, or kParseBudget instructions (logged once; no command then).
    void Parse() override;
    int Run();
    int Skip();
    int Resume();
    // The target position is reached.
    bool CheckCmds() const { return state_.position >= static_cast<int64_t>(data_.position); }

    // A context that replays to this one's position: from the last snapshot (sharing the list)
    // or, without one, from the start. It carries the live position and the live history.
    std::unique_ptr<Context> Clone() const;
    // A context that a replay brings to `position`, from the last snapshot before it.
    std::unique_ptr<Context> Jump(unsigned position) const;
    // Null when no event runs. Otherwise a clone, not live, marked to look ahead past the end
    // of the event once its replay has caught up (the scene loader's worker does the stepping).
    std::unique_ptr<Context> EventSkip() const;
    // Game data and the save data's last-played record point at the current stop. GL thread.
    void UpdateLastData();
    // Called before a position is counted: flushes the pending values, and keeps a snapshot per
    // kSnapShotSpacing positions.
    void AddSnapShot();
    // A live context writes the pending system values into the save data. GL thread.
    void FlushSysData();

    // The data a save or a replay of this point needs: the live position and the history bytes
    // written or read so far (the rest of a loaded history is not this story's any more).
    GameData GetLiveGameData() const;
    const GameData& GetGameData() const { return data_; }
    unsigned GetTargetPosition() const { return data_.position; }
    void SetTargetPosition(unsigned position) { data_.position = position; }

    GameState& GetState() { return state_; }
    const GameState& GetState() const { return state_; }
    Command* GetCommand() const { return command_.get(); }
    void DestroyCommand() { command_.reset(); }
    const std::vector<std::shared_ptr<const SnapShot>>& GetSnapShots() const { return snapshots_; }

    // Builds command T in the command area, replacing the current command (there is one area).
    template <class T, class Args>
    T* Build(ADV* scene, const Args& args) {
        static_assert(sizeof(T) <= kCommandAreaBytes, "a command must fit the context's command area");
        static_assert(alignof(T) <= alignof(std::max_align_t), "the command area is aligned for any command");
        command_.reset();
        T* command = new (scene, this) T(scene, this, args);
        command_.reset(command);
        return command;
    }
    void* GetCommandArea() { return area_; }

    // The branch history. Reads count what does not fit (see Misfit).
    int ReadSystemValue();
    // `shown` is the number of shown choices; a cursor past them is clamped to the last.
    int ReadSelectItem(int shown);
    void WriteSystemValue(int value);
    void WriteSelectItem(int cursor);
    uint32_t GetHistoryOffset() const { return stream_.GetOffset(); }

    // SSET writes wait here until FlushSysData; SGET reads them first.
    bool GetPendingValue(int index, int& value) const;
    void SetPendingValue(int index, int value);
    const std::vector<std::pair<int, s16>>& GetPendingValues() const { return pending_; }

    // Null: read g_saveData as it is now (GL thread only).
    void SetFlags(std::shared_ptr<const StoryFlags> flags) { flags_ = std::move(flags); }
    const std::shared_ptr<const StoryFlags>& GetFlags() const { return flags_; }
    bool IsMessageRead(int readId) const override;
    bool IsChoiceSeen(int flag) const override;
    int GetSystemValue(int index) const;
    bool IsSkipReadOnly() const;
    void OnCountPosition() override { AddSnapShot(); }

    // Only a live context writes the save data.
    bool IsLive() const { return live_; }
    void SetLive(bool live) { live_ = live; }
    // The scene's own context: its decoded commands go to the trace.
    bool IsTraced() const { return traced_; }
    void SetTraced(bool traced) { traced_ = traced; }
    // Set on an event-skip clone: after its replay it looks ahead past the event.
    bool IsEventSkip() const { return eventSkip_; }
    void SetEventSkip(bool eventSkip) { eventSkip_ = eventSkip; }

    Misfit& GetMisfit() { return misfit_; }
    const Misfit& GetMisfit() const { return misfit_; }
    // Logs a command's fault once per context (a bad record the scenario should not hold).
    void LogOnce(const char* text);

private:
    int Step(int (Command::*mode)());
    void RestoreFrom(const SnapShot& snapshot);
    void CheckPastHistory(const char* what);

    GameData data_;
    std::vector<u8> historyBytes_;
    std::unique_ptr<Command, Command::Deleter> command_;
    alignas(std::max_align_t) unsigned char area_[kCommandAreaBytes];
    BitStream stream_;
    BranchHistory history_;
    // Bits of the history the context was made with; reads beyond were never recorded.
    uint32_t recordedBits_ = 0;
    GameState state_;
    std::vector<std::shared_ptr<const SnapShot>> snapshots_;
    std::vector<std::pair<int, s16>> pending_;
    std::shared_ptr<const StoryFlags> flags_;
    bool live_ = true;
    bool traced_ = false;
    bool eventSkip_ = false;
    bool budgetLogged_ = false;
    Misfit misfit_;
    std::vector<std::string> logged_;
};

}  // namespace rinto
