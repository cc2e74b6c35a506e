/*
 * Plays a story once for each way through its choices and records what each route reaches, names
 * and ends with. FindSites first lists the messages and choices in the code, then Walker runs the
 * machine one command at a time and marks the ones it meets. At a choice the walk goes on with the
 * first entry and stacks a Fork for each other one; Run resumes the newest fork when a route ends.
 * Routes share their common beginnings as a tree of segments linked to their parents. Loops are
 * found by comparing states that decide the future, at choices through keys_ and between them
 * through Repeats.
 */
#include "route/RouteExplorer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "adv/GameState.h"
#include "adv/StoryDecoder.h"
#include "script/Script.h"
#include "script/Scripter.h"
#include "script/SelectAttr.h"
#include "script/StoryCommand.h"
#include "script/StoryCommandListener.h"
#include "snr/Disassembler.h"

namespace rinto::tool::route {
namespace {

using Regs = Scripter::Regs;

// A story runs far fewer instructions between two commands; more is a loop with no command in it.
constexpr uint64_t kInstructionsPerCommand = 10000000;

struct SystemValue {
    int index;
    int value;
    bool operator==(const SystemValue&) const = default;
};

// Everything of a route that decides what it does next.
struct FutureState {
    Regs regs;
    // In the order in which the indices were first set. Comparison depends on that order, which
    // stays fixed along a route because SSET overwrites in place.
    std::vector<SystemValue> values;
    uint64_t randomDraws = 0;
};

// The parts of Regs that the rest of the run reads: linePc and lineSeed only restart an
// instruction, stack entries above the depth and argument slots below the frame are dead.
bool SameFuture(const FutureState& a, const FutureState& b) {
    const Regs& x = a.regs;
    const Regs& y = b.regs;
    if (x.pc != y.pc || x.depth != y.depth || x.argBase != y.argBase) return false;
    // Seeds matter only if a random number was drawn between the two states of the route. With 5
    // draws at both, the stretch between them used none and differing seeds are ignored; with 5
    // and 7 the seeds must be equal.
    if (a.randomDraws != b.randomDraws && x.seed != y.seed) return false;
    if (std::memcmp(x.values, y.values, sizeof x.values) != 0) return false;
    // The limit keeps the comparison inside the array even if the depth is larger than the stack.
    // The argument base below is limited for the same reason.
    const uint32_t depth = std::min<uint32_t>(x.depth, Regs::kStack);
    if (std::memcmp(x.stack, y.stack, depth * sizeof x.stack[0]) != 0) return false;
    const uint32_t base = std::min<uint32_t>(x.argBase, Regs::kArgs);
    if (std::memcmp(x.args + base, y.args + base, (Regs::kArgs - base) * sizeof x.args[0]) != 0) return false;
    return a.values == b.values;
}

uint64_t Mix(uint64_t hash, uint64_t value) {
    hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    return hash;
}

// Agrees with SameFuture: equal futures hash alike (the seed is left out).
uint64_t HashFuture(const FutureState& state) {
    const Regs& r = state.regs;
    uint64_t hash = Mix(Mix(Mix(0, r.pc), r.depth), r.argBase);
    // Takes eight bytes at a time, four two-byte values. The number of values must be a multiple
    // of 4, or the last copy would run past the array.
    for (int i = 0; i < Regs::kValues; i += 4) {
        uint64_t word = 0;
        std::memcpy(&word, r.values + i, sizeof word);
        hash = Mix(hash, word);
    }
    // Covers the same live entries as SameFuture. Hashing dead ones would give equal futures
    // different hashes, and TakeChoice would miss the loop.
    for (uint32_t i = 0; i < std::min<uint32_t>(r.depth, Regs::kStack); ++i) hash = Mix(hash, r.stack[i]);
    for (uint32_t i = std::min<uint32_t>(r.argBase, Regs::kArgs); i < Regs::kArgs; ++i)
        hash = Mix(hash, static_cast<uint16_t>(r.args[i]));
    for (const SystemValue& value : state.values) hash = Mix(Mix(hash, value.index), value.value);
    return hash;
}

// What a route carries past a fork.
struct RouteState {
    // Decoded by the scene's own decoder, so positions cannot drift from a save's.
    ADV::GameState game;
    std::vector<SystemValue> values;
    uint64_t commands = 0;
    uint64_t randomDraws = 0;
    std::vector<ChoiceTaken> choices;
    int segment = -1;
};

// A full copy of the machine's registers and the route at a choice, before an answer is applied,
// so it can be resumed after other routes have moved on.
struct Fork {
    Regs regs;
    RouteState state;
    int reg;
    ChoiceTaken choice;
};

// A choice's state, kept for the choices after it on the same route.
struct ChoiceKey {
    FutureState state;
    // Compared first, to spare the full comparison for most states that differ.
    uint64_t hash;
    int choiceIndex;  // in the route's choices
};

// Finds every MSGSET and SELECT of the code and decodes each once with the machine's own
// decoder, for what the explorer reports on sites no route reached.
class SiteListener : public StoryCommandListener<SiteListener> {
public:
    template <typename Args>
    void OnCommand(Scripter*, const Args&) {}
    void OnCommand(Scripter*, const Scripter::ArgsMSGSET& args) { message = args; }
    void OnCommand(Scripter*, const Scripter::ArgsSELECT& args) { select = args; }

    Scripter::ArgsMSGSET message{};
    Scripter::ArgsSELECT select{};
};

void FindSites(const Script& script, Exploration& out) {
    SiteListener listener;
    // This machine never plays the story. It is pointed at one instruction after another to have
    // its arguments decoded.
    Scripter decoder(&listener, &script, 0, 0);
    for (const snr::Disassembler::Instruction& instruction : snr::Disassembler::List(script)) {
        if (instruction.opcode != rinto::snr::OP_MSGSET && instruction.opcode != rinto::snr::OP_SELECT)
            continue;
        // A budget of one instruction makes the listener receive this command and stops before the
        // next.
        decoder.GetRegs().pc = instruction.pc;
        decoder.Parse(1);
        if (instruction.opcode == rinto::snr::OP_MSGSET) {
            out.messages.push_back({instruction.pc, listener.message.readId, listener.message.text});
        } else {
            ChoiceSite site{instruction.pc};
            // Limits the count so that the copy stays within the site's item array.
            site.count = std::min(listener.select.count, rinto::snr::kSelectItems);
            std::copy(listener.select.items, listener.select.items + site.count, site.items);
            out.choices.push_back(site);
        }
    }
}

// Looks for attributes after the first '#' of the item's text. A null item or one without the mark
// has ending 0, for which EndingName gives null.
int EndingOf(const char* item) {
    const char* mark = item ? std::strchr(item, '#') : nullptr;
    return mark ? ParseSelectAttr(mark + 1).ending : 0;
}

// A fresh save: nothing read, no choice seen; the explorer keeps no snapshots.
class FreshSave : public StoryDecoder::Hooks {
public:
    void OnCountPosition() override {}
    bool IsMessageRead(int) const override { return false; }
    bool IsChoiceSeen(int) const override { return false; }
};

// The machine calls OnCommand from inside Parse. The handlers therefore just record what happened,
// and WalkRoute ends or forks the route after Parse has returned.
class Walker : public StoryCommandListener<Walker> {
public:
    Walker(const Script& script, const ExploreOptions& options, Exploration& out)
        : script_(script),
          options_(options),
          out_(out),
          namer_(script),
          scripter_(std::make_unique<Scripter>(this, &script, static_cast<short>(options.selector), 0)) {
        // Maps code positions to indices, so the sites must be complete before the walker is
        // constructed.
        for (size_t i = 0; i < out.messages.size(); ++i)
            messageSites_[out.messages[i].pc] = static_cast<int>(i);
        for (size_t i = 0; i < out.choices.size(); ++i) choiceSites_[out.choices[i].pc] = static_cast<int>(i);
    }

    void Run() {
        // Commands file their assets under the current segment, so the root must exist before the
        // first one runs.
        state_.segment = NewSegment(-1);
        StartStretch();
        for (;;) {
            WalkRoute();
            // The search counts as cut only if answers are left. A story with exactly maxRoutes
            // routes ends normally. The number reported is of untried answers, each of which may
            // lead to several routes.
            if (out_.routes.size() >= options_.maxRoutes && !forks_.empty()) {
                out_.routesCut = true;
                out_.answersLeft = forks_.size();
                return;
            }
            if (forks_.empty()) return;
            Fork& fork = forks_.back();
            // A new machine: a fault of the route before stays latched in the old one.
            scripter_ = std::make_unique<Scripter>(this, &script_, fork.regs);
            state_ = std::move(fork.state);
            // Copied out because pop_back destroys the fork that the reference points to.
            const int reg = fork.reg;
            const ChoiceTaken choice = fork.choice;
            forks_.pop_back();
            Answer(reg, choice);
        }
    }

    template <typename Args>
    void OnCommand(Scripter* scripter, const Args& args) {
        // Counting comes first because Name stores the command count and code position with each
        // asset. Decoding comes before naming so that the stored position includes this command.
        Count(scripter, StoryCommand::Of<Args>::kOpcode);
        StoryDecoder::Decode(state_.game, save_, args);
        Name(args);
    }
    void OnCommand(Scripter* scripter, const Scripter::ArgsEXIT& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSSET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsMSGSET& args);
    void OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args);

private:
    void WalkRoute();
    bool TakeChoice();
    void Answer(int reg, const ChoiceTaken& choice);
    void EndRoute(RouteEnd end);
    void StartStretch();
    bool Repeats();
    int NewSegment(int parent);
    FutureState Future() const { return {scripter_->GetRegs(), state_.values, state_.randomDraws}; }

    void Count(Scripter* scripter, uint8_t opcode) {
        ++state_.commands;
        // linePc is the value that matches the instruction positions listed by FindSites, which
        // the site maps are keyed by.
        commandPc_ = scripter->GetRegs().linePc;
        commandOpcode_ = opcode;
    }
    template <typename Args>
    void Name(const Args& args) {
        names_.clear();
        namer_.Name(args, names_);
        for (AssetName& name : names_) Use(std::move(name));
    }
    void Use(AssetName&& name);
    // The route being walked is the next one to be added.
    template <typename Site>
    void Reach(Site& site) {
        if (site.reached) return;
        site.reached = true;
        site.firstRoute = static_cast<int>(out_.routes.size());
        site.firstPosition = state_.game.position;
    }

    const Script& script_;
    const ExploreOptions& options_;
    Exploration& out_;
    AssetNamer namer_;
    std::unique_ptr<Scripter> scripter_;
    RouteState state_;
    std::vector<Fork> forks_;
    // Has the same length as the segments; an entry is null until a choice ends its segment.
    std::vector<std::unique_ptr<ChoiceKey>> keys_;  // per segment: the choice that ended it
    std::unordered_map<uint32_t, int> messageSites_;
    std::unordered_map<uint32_t, int> choiceSites_;
    std::unordered_map<std::string, int> assetIds_;
    std::vector<AssetName> names_;
    FreshSave save_;

    uint32_t commandPc_ = 0;
    uint8_t commandOpcode_ = 0;
    bool exited_ = false;
    int exitValue_ = 0;
    int loopChoice_ = -1;
    bool choicePending_ = false;
    // Kept beyond the callback because TakeChoice needs the item texts and the register after
    // Parse returns.
    Scripter::ArgsSELECT choice_{};
    StoryDecoder::Choices shown_;

    // The stretch's earlier state that the current one is compared with (Brent's cycle
    // finding: the saved state moves on at every power of two of the stretch's commands).
    FutureState saved_;
    uint64_t savedPower_ = 1;
    uint64_t savedSteps_ = 0;
};

// Grows both vectors together so that one index serves both. Growth can move the segments, so
// references to them must not be held across this call.
int Walker::NewSegment(int parent) {
    Segment segment;
    segment.parent = parent;
    out_.segments.push_back(std::move(segment));
    keys_.emplace_back();
    return static_cast<int>(out_.segments.size()) - 1;
}

void Walker::Use(AssetName&& name) {
    // Assets with a path are identified by it, so the same file named by two commands is one
    // asset. Those without get a key such as "mask#12", which keeps different broken references
    // apart.
    const std::string key =
        name.path.empty() ? std::string(AssetKindName(name.kind)) + "#" + std::to_string(name.tableIndex)
                          : name.path;
    auto found = assetIds_.find(key);
    if (found == assetIds_.end()) {
        found = assetIds_.emplace(key, static_cast<int>(out_.assets.size())).first;
        out_.assets.push_back({std::move(name)});
    }
    // Repeated uses within a route are all kept here; RouteAssets reduces them to the first.
    out_.segments[static_cast<size_t>(state_.segment)].assets.push_back(
        {found->second, state_.game.position, static_cast<uint32_t>(state_.commands), commandPc_,
         commandOpcode_});
}

void Walker::OnCommand(Scripter* scripter, const Scripter::ArgsEXIT& args) {
    Count(scripter, StoryCommand::Of<Scripter::ArgsEXIT>::kOpcode);
    // An EXIT with its flag set is no end.
    if (!args.flag) {
        exited_ = true;
        exitValue_ = args.value;
    }
}

void Walker::OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args) {
    Count(scripter, StoryCommand::Of<Scripter::ArgsSGET>::kOpcode);
    // A system value that the route has not set reads as 0. The register is filled before the
    // machine goes on, so the next instruction sees the result.
    int value = 0;
    for (const SystemValue& known : state_.values) {
        if (known.index == args.index) value = known.value;
    }
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(value));
}

void Walker::OnCommand(Scripter* scripter, const Scripter::ArgsSSET& args) {
    Count(scripter, StoryCommand::Of<Scripter::ArgsSSET>::kOpcode);
    // Overwriting in place keeps at most one entry per index and leaves the order unchanged, which
    // the state comparison relies on.
    for (SystemValue& known : state_.values) {
        if (known.index == args.index) {
            known.value = args.value;
            return;
        }
    }
    state_.values.push_back({args.index, args.value});
}

void Walker::OnCommand(Scripter* scripter, const Scripter::ArgsMSGSET& args) {
    Count(scripter, StoryCommand::Of<Scripter::ArgsMSGSET>::kOpcode);
    StoryDecoder::Decode(state_.game, save_, args);
    if (auto site = messageSites_.find(commandPc_); site != messageSites_.end())
        Reach(out_.messages[static_cast<size_t>(site->second)]);
    Name(args);
}

void Walker::OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args) {
    Count(scripter, StoryCommand::Of<Scripter::ArgsSELECT>::kOpcode);
    StoryDecoder::Decode(state_.game, save_, args, shown_);
    ChoiceSite* site = nullptr;
    if (auto found = choiceSites_.find(commandPc_); found != choiceSites_.end())
        site = &out_.choices[static_cast<size_t>(found->second)];
    if (site) {
        Reach(*site);
        // Collects the shown items over all routes, one bit per item number: items 0 and 2 give
        // binary 101.
        for (int k = 0; k < shown_.count; ++k) site->shownItems |= 1u << shown_.items[k];
    }
    Name(args);
    if (shown_.count == 0) {
        // The scene passes a choice with nothing to show, as if no item was taken.
        if (site) site->passedEmpty = true;
        scripter->GetRegs().SetValue(args.reg, -1);
        return;
    }
    // Left for WalkRoute, so that forks copy the registers as they are after Parse has returned.
    choice_ = args;
    choicePending_ = true;
}

void Walker::StartStretch() {
    saved_ = Future();
    savedPower_ = 1;
    savedSteps_ = 0;
}

bool Walker::Repeats() {
    // The cheap position test avoids copying the whole state for most commands.
    if (scripter_->GetRegs().pc == saved_.regs.pc && SameFuture(saved_, Future())) return true;
    // For a loop of 3 commands the saved state moves after commands 1 and 3, with the power
    // growing to 4. Command 6 then matches the state saved at command 3. Doubling the distance
    // lets the window outgrow a loop of any length while a single state is stored.
    if (++savedSteps_ == savedPower_) {
        saved_ = Future();
        savedPower_ *= 2;
        savedSteps_ = 0;
    }
    return false;
}

void Walker::EndRoute(RouteEnd end) {
    Route route;
    route.choices = state_.choices;
    route.commands = state_.commands;
    route.positions = state_.game.position;
    route.end = end;
    // Has a meaning only when the route ended with END_EXIT.
    route.exitValue = exitValue_;
    route.endPc = commandPc_;
    route.segment = state_.segment;
    if (end == END_CHOICE_LOOP) route.loopChoice = loopChoice_;
    out_.routes.push_back(std::move(route));
}

void Walker::WalkRoute() {
    // The route before may have ended with an EXIT, and its flag would end this one at the first
    // command.
    exited_ = false;
    for (;;) {
        choicePending_ = false;
        // The draw count belongs to one machine, and every fork gets a new machine. Adding the
        // difference lets the route's total carry on across them.
        const uint64_t draws = scripter_->GetRandomDrawCount();
        // False means that the instruction budget ran out before a story command came. Faults are
        // checked before exits and choices, so a faulted machine is not carried further.
        if (!scripter_->Parse(kInstructionsPerCommand)) return EndRoute(END_NO_COMMAND);
        state_.randomDraws += scripter_->GetRandomDrawCount() - draws;
        if (scripter_->IsFaulted()) return EndRoute(END_FAULT);
        if (exited_) return EndRoute(END_EXIT);
        if (choicePending_) {
            if (!TakeChoice()) return EndRoute(END_CHOICE_LOOP);
            continue;
        }
        // A taken choice skips this test and the command bound through the continue above; loops
        // through choices are caught by TakeChoice. A choice with nothing to show does come
        // through here.
        if (Repeats()) return EndRoute(END_ENDLESS);
        if (state_.commands >= options_.maxCommands) return EndRoute(END_COMMAND_BOUND);
    }
}

// Forks the route at the pending choice and goes on with its first entry; false when the
// choice's state is one an earlier choice of the route had.
bool Walker::TakeChoice() {
    auto key = std::make_unique<ChoiceKey>();
    key->state = Future();
    key->hash = HashFuture(key->state);
    key->choiceIndex = static_cast<int>(state_.choices.size());
    // Climbs from the current segment to the root, so it meets the choices of this route and not
    // those of sibling routes. The current segment's key is still null and is passed over.
    for (int segment = state_.segment; segment >= 0;
         segment = out_.segments[static_cast<size_t>(segment)].parent) {
        const ChoiceKey* earlier = keys_[static_cast<size_t>(segment)].get();
        if (earlier && earlier->hash == key->hash && SameFuture(earlier->state, key->state)) {
            loopChoice_ = earlier->choiceIndex;
            return false;
        }
    }
    // Stored on the segment that this choice ends, before Answer opens a child. The forks below
    // carry the same segment number, so their routes find this key too.
    keys_[static_cast<size_t>(state_.segment)] = std::move(key);

    ChoiceTaken choice{commandPc_, state_.game.position, 0, 0, 0};
    // Pushed from last to second because the newest fork is resumed first. With three entries the
    // pushes are 2 and 1, and the routes run in the order 0, 1, 2.
    for (int cursor = shown_.count - 1; cursor >= 1; --cursor) {
        choice.cursor = cursor;
        // The cursor is the row among the shown items, the item its number in the command. If item
        // 1 is hidden, cursor 1 stands for item 2.
        choice.item = shown_.items[cursor];
        choice.ending = EndingOf(choice_.items[choice.item]);
        forks_.push_back({scripter_->GetRegs(), state_, choice_.reg, choice});
    }
    choice.cursor = 0;
    choice.item = shown_.items[0];
    choice.ending = EndingOf(choice_.items[choice.item]);
    Answer(choice_.reg, choice);
    return true;
}

void Walker::Answer(int reg, const ChoiceTaken& choice) {
    // The script receives the item number, not the row.
    scripter_->GetRegs().SetValue(reg, static_cast<short>(choice.item));
    ++state_.game.position;
    state_.choices.push_back(choice);
    state_.segment = NewSegment(state_.segment);
    // Comes after the register is set, so that the first saved state of the new stretch already
    // includes the answer.
    StartStretch();
}

}  // namespace

std::vector<int> Exploration::Answers(const Route& route) {
    std::vector<int> answers;
    answers.reserve(route.choices.size());
    // Gives rows and not item numbers, so hidden items do not count.
    for (const ChoiceTaken& choice : route.choices) answers.push_back(choice.cursor);
    return answers;
}

std::vector<AssetUse> Exploration::RouteAssets(const Route& route) const {
    std::vector<int> chain;
    // Collected from the end of the route to its start, then walked in reverse below to get the
    // order of play.
    for (int segment = route.segment; segment >= 0; segment = segments[static_cast<size_t>(segment)].parent)
        chain.push_back(segment);
    std::vector<bool> seen(assets.size(), false);
    std::vector<AssetUse> uses;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const AssetUse& use : segments[static_cast<size_t>(*it)].assets) {
            // Keeps the first use along the route, so the position returned is where the asset is
            // first needed.
            if (seen[static_cast<size_t>(use.asset)]) continue;
            seen[static_cast<size_t>(use.asset)] = true;
            uses.push_back(use);
        }
    }
    return uses;
}

Exploration RouteExplorer::Explore(const Script& script, const ExploreOptions& options) {
    // Must run first, since the walker's constructor indexes the sites found here.
    Exploration out;
    FindSites(script, out);
    Walker walker(script, options, out);
    walker.Run();
    return out;
}

const char* RouteEndName(RouteEnd end) {
    switch (end) {
        case END_EXIT:
            return "exit";
        case END_CHOICE_LOOP:
            return "choice loop";
        case END_ENDLESS:
            return "endless loop";
        case END_NO_COMMAND:
            return "no story command";
        case END_FAULT:
            return "fault";
        case END_COMMAND_BOUND:
            return "command bound";
    }
    return "?";
}

// Returns null for 0 and for unknown endings, so callers must test the result before printing it.
const char* EndingName(int ending) {
    switch (ending) {
        case 1:
            return "gendai";
        case 2:
            return "morevi";
        case 3:
            return "bad";
        default:
            return nullptr;
    }
}

}  // namespace rinto::tool::route
