/*
 * Steps a story one command at a time: Step parses until a command stands in the command area,
 * calls the chosen mode on it and destroys it once it answers 1. Contexts for replay and
 * look-ahead start from the live position, the history up to the stream's offset and the shared
 * snapshots; their caller does the stepping. History reads count what does not fit and still
 * return a value, so a replay can go on.
 */
#include "adv/Context.h"

#include <algorithm>
#include <cstdio>

#include "adv/SnapShot.h"
#include "adv/StoryFlags.h"
#include "host/Log.h"
#include "save/RTC.h"
#include "save/SaveData.h"

namespace rinto {

namespace {

constexpr int kMisfitDetails = 4;

}  // namespace

// The other's joined details go in as a single note: merging a Misfit with three details raises
// detailCount by one.
void ADV::Context::Misfit::Add(const Misfit& other) {
    cursorsClamped += other.cursorsClamped;
    readsPastHistory += other.readsPastHistory;
    oddWidthValues += other.oddWidthValues;
    targetsMissed += other.targetsMissed;
    if (other.detailCount > 0) Note(other.details);
}

void ADV::Context::Misfit::Note(const std::string& detail) {
    // The count keeps rising after the text is full, so a fifth detail is counted but not written.
    if (detailCount++ >= kMisfitDetails) return;
    if (!details.empty()) details += "; ";
    details += detail;
}

// The size is ignored because Build checks it at compile time. Build also destroys the previous
// command first, as the new one takes the same bytes.
void* ADV::Command::operator new(size_t /*size*/, ADV* /*scene*/, Context* context) {
    return context->GetCommandArea();
}

ADV::Context::Context(Scripter::Listener* listener, const Script* script, const GameData& data)
    : Scripter(listener, script, data.selector, data.seed),
      data_(data),
      historyBytes_(data.history),
      stream_(&historyBytes_, 0),
      history_(stream_),
      recordedBits_(static_cast<uint32_t>(data.history.size() * 8)) {
    // The bytes now live in historyBytes_, which stream_ points to; GetLiveGameData fills the
    // field again from there.
    data_.history.clear();
}

ADV::Context::~Context() {
    // Done before the members go: command_ is declared ahead of the stream and the state, so it
    // would otherwise outlive them and its destructor would see a half-destroyed context.
    DestroyCommand();
}

void ADV::Context::Parse() {
    if (command_) return;
    if (Scripter::Parse(kParseBudget)) return;
    if (!budgetLogged_) {
        budgetLogged_ = true;
        host::Log("ADV : %llu instructions without a story command at 0x%x; going on next step",
                  static_cast<unsigned long long>(kParseBudget), GetRegs().pc);
    }
}

int ADV::Context::Step(int (Command::*mode)()) {
    Parse();
    if (!command_) return STEP_BUDGET;
    // A command that does not answer 1 stays current, and the next Step finds it again because
    // Parse returns at once.
    if ((command_.get()->*mode)() != 1) return STEP_STOPPED;
    DestroyCommand();
    return STEP_PASSED;
}

int ADV::Context::Run() {
    return Step(&Command::Run);
}
int ADV::Context::Skip() {
    return Step(&Command::Skip);
}
int ADV::Context::Resume() {
    return Step(&Command::Resume);
}

// Only the stream's offset moves back; the history bytes stay, so the replay reads the same
// entries again.
void ADV::Context::RestoreFrom(const SnapShot& snapshot) {
    DestroyCommand();
    GetRegs() = snapshot.regs;
    state_ = snapshot.state;
    stream_.SetOffset(snapshot.historyOffset);
    pending_.clear();
}

// The snapshot list is copied but its snapshots are shared. The live mark is not carried over: a
// clone starts live, and whoever steps it on a worker must clear that first.
std::unique_ptr<ADV::Context> ADV::Context::Clone() const {
    auto clone = std::make_unique<Context>(GetListener(), GetScript(), GetLiveGameData());
    clone->flags_ = flags_;
    clone->SetTargetPosition(static_cast<unsigned>(state_.position));
    if (!snapshots_.empty()) {
        clone->RestoreFrom(*snapshots_.back());
        clone->snapshots_ = snapshots_;
    }
    return clone;
}

std::unique_ptr<ADV::Context> ADV::Context::Jump(unsigned position) const {
    std::unique_ptr<Context> clone = Clone();
    clone->SetTargetPosition(position);
    std::vector<std::shared_ptr<const SnapShot>>& list = clone->snapshots_;
    if (!list.empty()) {
        // Finds the first snapshot at or after the position, then steps back one. With snapshots
        // at 0, 200 and 400, a jump to 400 restores 200 and keeps only 0 in the list; a jump to 0
        // restores the first and empties the list.
        auto found = std::lower_bound(list.begin(), list.end(), position,
                                      [](const std::shared_ptr<const SnapShot>& snapshot, unsigned p) {
                                          return static_cast<int64_t>(snapshot->state.position) < int64_t(p);
                                      });
        if (found != list.begin()) --found;
        // Must come before the erase, which invalidates the iterator.
        clone->RestoreFrom(**found);
        // The replay takes them again on its way.
        list.erase(found, list.end());
    }
    return clone;
}

std::unique_ptr<ADV::Context> ADV::Context::EventSkip() const {
    if (state_.event < 0) return nullptr;
    std::unique_ptr<Context> clone = Clone();
    clone->SetLive(false);
    clone->SetEventSkip(true);
    return clone;
}

GameData ADV::Context::GetLiveGameData() const {
    GameData data = data_;
    data.position = static_cast<u32>(std::max(state_.position, 0));
    // Rounds up to whole bytes, so 17 bits keep 3 bytes; the minimum guards against an offset past
    // the end.
    const size_t bytes = std::min<size_t>((stream_.GetOffset() + 7) / 8, historyBytes_.size());
    data.history.assign(historyBytes_.begin(), historyBytes_.begin() + static_cast<std::ptrdiff_t>(bytes));
    return data;
}

void ADV::Context::UpdateLastData() {
    // Moves the target to the live position even without save data, so CheckCmds holds from here.
    data_.position = static_cast<u32>(std::max(state_.position, 0));
    if (!g_saveData) return;
    GameData last = GetLiveGameData();
    last.used = true;
    last.SetTime(GetRTC());
    g_saveData->last = std::move(last);
}

void ADV::Context::AddSnapShot() {
    FlushSysData();
    // Positions 0 to 199 allow one snapshot and 200 to 399 two, so the next is taken at 400. The
    // flush above runs either way.
    if (snapshots_.size() >= static_cast<size_t>(state_.position / kSnapShotSpacing + 1)) return;
    auto snapshot = std::make_shared<SnapShot>();
    snapshot->regs = GetRegs();
    // Decoding is inside the instruction: a replay from here decodes this command again.
    snapshot->regs.pc = snapshot->regs.linePc;
    // Goes back together with pc, so that decoding the command again starts from the same seed.
    snapshot->regs.seed = snapshot->regs.lineSeed;
    snapshot->state = state_;
    snapshot->historyOffset = stream_.GetOffset();
    snapshots_.push_back(std::move(snapshot));
}

void ADV::Context::FlushSysData() {
    // A context that is not live keeps its values, where GetPendingValue still finds them.
    if (!live_ || pending_.empty()) return;
    if (g_saveData) {
        for (const auto& [index, value] : pending_) g_saveData->system.SetValue(index, value);
    }
    pending_.clear();
}

void ADV::Context::CheckPastHistory(const char* what) {
    // An entry may end exactly on the last recorded bit.
    if (stream_.GetOffset() <= recordedBits_) return;
    ++misfit_.readsPastHistory;
    char text[160];
    std::snprintf(text, sizeof text, "%s read past the %u recorded history bits at 0x%x", what, recordedBits_,
                  GetRegs().linePc);
    misfit_.Note(text);
}

int ADV::Context::ReadSystemValue() {
    const uint32_t before = stream_.GetOffset();
    const int value = history_.ReadSystemValue();
    // Keeps an overrun from being counted a second time as an odd width.
    const bool past = stream_.GetOffset() > recordedBits_;
    CheckPastHistory("a system value");
    // A writer stores 0 and 1 in the short form; a long one holding them was written for
    // another command.
    if (!past && stream_.GetOffset() - before == 17 && (value == 0 || value == 1)) {
        ++misfit_.oddWidthValues;
        char text[120];
        std::snprintf(text, sizeof text, "system value %d in the long form at 0x%x", value, GetRegs().linePc);
        misfit_.Note(text);
    }
    return value;
}

int ADV::Context::ReadSelectItem(int shown) {
    int cursor = history_.ReadSelectItem();
    CheckPastHistory("a choice");
    if (cursor >= shown) {
        // With 3 items shown, cursor 5 becomes 2; with none shown it becomes 0.
        const int clamped = std::max(shown - 1, 0);
        ++misfit_.cursorsClamped;
        char text[120];
        std::snprintf(text, sizeof text, "choice cursor %d past the %d shown items at 0x%x, clamped to %d",
                      cursor, shown, GetRegs().linePc, clamped);
        misfit_.Note(text);
        host::Log("ADV : %s", text);
        cursor = clamped;
    }
    return cursor;
}

void ADV::Context::WriteSystemValue(int value) {
    history_.WriteSystemValue(value);
}

void ADV::Context::WriteSelectItem(int cursor) {
    history_.WriteSelectItem(cursor);
}

// Leaves the value untouched when the index is not pending.
bool ADV::Context::GetPendingValue(int index, int& value) const {
    for (const auto& [pendingIndex, pendingValue] : pending_) {
        if (pendingIndex == index) {
            value = pendingValue;
            return true;
        }
    }
    return false;
}

// Keeps one entry per index, so a later write replaces the earlier one.
void ADV::Context::SetPendingValue(int index, int value) {
    for (auto& entry : pending_) {
        if (entry.first == index) {
            entry.second = static_cast<s16>(value);
            return;
        }
    }
    pending_.emplace_back(index, static_cast<s16>(value));
}

bool ADV::Context::IsMessageRead(int readId) const {
    return flags_ ? flags_->IsMessageRead(readId) : StoryFlags::IsMessageReadNow(readId);
}

bool ADV::Context::IsChoiceSeen(int flag) const {
    return flags_ ? flags_->IsChoiceSeen(flag) : StoryFlags::IsChoiceSeenNow(flag);
}

int ADV::Context::GetSystemValue(int index) const {
    return flags_ ? flags_->GetSystemValue(index) : StoryFlags::GetSystemValueNow(index);
}

bool ADV::Context::IsSkipReadOnly() const {
    return flags_ ? flags_->IsSkipReadOnly() : StoryFlags::IsSkipReadOnlyNow();
}

void ADV::Context::LogOnce(const char* text) {
    // Compares the characters and not the pointers, so equal texts from different places are
    // logged once.
    if (std::find(logged_.begin(), logged_.end(), text) != logged_.end()) return;
    logged_.emplace_back(text);
    host::Log("ADV : %s", text);
}

}  // namespace rinto
