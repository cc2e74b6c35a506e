#include "ui/MessageBrowserLogBuilder.h"

#include <algorithm>
#include <utility>

namespace rinto {
namespace {

constexpr const char* kUnset = "?";

}  // namespace

MessageBrowser::LogBuilder::LogBuilder(std::vector<PageInfo>* pages, const GameData& data,
                                       const SystemData& system)
    : pages_(pages), data_(data), system_(system), stream_(&data_.history, 0), history_(stream_) {
    // At position 0 there is nothing before the target: the story has not shown anything yet.
    done_ = data_.position == 0;
}

MessageBrowser::LogBuilder::END MessageBrowser::LogBuilder::Run(Scripter& scripter, uint64_t budget,
                                                                int enough,
                                                                const std::atomic<bool>* running) {
    const uint64_t start = scripter.GetInstructionCount();
    while (!done_) {
        if (running && !running->load(std::memory_order_relaxed)) return END_ABORTED;
        if (enough > 0 && entries_ >= enough) return END_ENOUGH;
        if (entries_ >= kMaxEntries) return END_FULL;
        const uint64_t used = scripter.GetInstructionCount() - start;
        if (used >= budget) return END_BUDGET;
        scripter.Parse(std::min(kSliceInstructions, budget - used));
        // A faulted machine reports an EXIT, which ends the replay; it is checked here as well so
        // that no fault can keep the loop going.
        if (scripter.IsFaulted()) done_ = true;
    }
    return END_DONE;
}

GameData MessageBrowser::LogBuilder::TakeGameData() {
    // The stream grows its buffer in whole kilobytes; the history is what was read or written.
    data_.history.resize(std::min<size_t>(data_.history.size(), (stream_.GetOffset() + 7) / 8));
    return std::move(data_);
}

void MessageBrowser::LogBuilder::Record(int type, const char* prompt, const char* text) {
    if (pages_) {
        PageInfo page;
        page.type = static_cast<u8>(type);
        page.position = state_.position;
        page.index = entries_;
        page.prompt = prompt ? prompt : "";
        page.text = text ? text : "";
        pages_->push_back(page);
    }
    ++entries_;
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsEXIT& args) {
    StoryDecoder::Decode(state_, *this, args);
    if (state_.exiting) done_ = true;
}

void MessageBrowser::LogBuilder::OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args) {
    int value = 0;
    if (BeforeTarget()) {
        value = history_.ReadSystemValue();
    } else {
        value = system_.GetValue(args.index);
        history_.WriteSystemValue(value);
    }
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(value));
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsSSET& args) {
    // Before the target the history holds what the values were; past it the copy plays them.
    // The save file counts system values in 16 bits: an index past that is no value.
    if (!BeforeTarget() && args.index >= 0 && args.index <= 0xFFFF) system_.SetValue(args.index, args.value);
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsMSGSET& args) {
    StoryDecoder::Decode(state_, *this, args);
    // The message that reaches the target is the one on screen: it is not in the log.
    if (!BeforeTarget()) {
        done_ = true;
        return;
    }
    current_ = entries_;
    Record(TYPE_MESSAGE, nullptr, args.text);
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsMSGCLOSE& args) {
    StoryDecoder::Decode(state_, *this, args);
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsLOGSET& args) {
    if (BeforeTarget()) current_ = entries_;
    Record(TYPE_MESSAGE, nullptr, args.text);
}

void MessageBrowser::LogBuilder::OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args) {
    StoryDecoder::Choices choices;
    StoryDecoder::Decode(state_, *this, args, choices);
    if (!BeforeTarget()) {
        done_ = true;
        return;
    }
    if (choices.count == 0) {
        // As the scene passes it: nothing to choose, nothing taken.
        scripter->GetRegs().SetValue(args.reg, -1);
        return;
    }
    int cursor = history_.ReadSelectItem();
    if (cursor >= choices.count) {
        // A history from another version of the story: the scene clamps it the same way.
        cursor = choices.count - 1;
        ++clampedCursors_;
    }
    const int item = choices.items[cursor];
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(item));
    current_ = entries_;
    Record(TYPE_CHOICE, args.prompt, args.items[item]);
    ++state_.position;
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsSAVEINFO& args) {
    StoryDecoder::Decode(state_, *this, args);
    if (args.slot == 0 || args.slot == 1) saveInfoSet_[args.slot] = true;
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsAUTOSAVE& args) {
    StoryDecoder::Decode(state_, *this, args);
    // A chapter point the story has not reached is not listed; one it stands at ends the list,
    // since nothing after it has been read.
    if (static_cast<int64_t>(state_.position) > static_cast<int64_t>(data_.position)) {
        done_ = true;
        return;
    }
    const bool before = BeforeTarget();
    if (before) current_ = entries_;
    Record(TYPE_CHAPTER, saveInfoSet_[0] ? state_.saveInfo[0].current : kUnset,
           saveInfoSet_[1] ? state_.saveInfo[1].current : kUnset);
    if (!before) done_ = true;
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsEVBEGIN& args) {
    StoryDecoder::Decode(state_, *this, args);
}

void MessageBrowser::LogBuilder::OnCommand(Scripter*, const Scripter::ArgsEVEND& args) {
    StoryDecoder::Decode(state_, *this, args);
}

}  // namespace rinto
