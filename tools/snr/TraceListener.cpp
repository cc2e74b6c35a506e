/*
 * Logs a command and, where it asks for input, plays the player: the next answer goes into the
 * branch history and the resulting value into the command's register.
 */
#include "snr/TraceListener.h"

#include <utility>

namespace rinto::tool::snr {

// historyStream_ and history_ each use the member declared before them, so the declaration order
// matters.
TraceListener::TraceListener(std::vector<int> answers)
    : answers_(std::move(answers)), historyStream_(&historyBytes_, 0), history_(historyStream_) {}

int TraceListener::NextAnswer() {
    return nextAnswer_ < answers_.size() ? answers_[nextAnswer_++] : 0;
}

void TraceListener::OnCommand(Scripter*, const Scripter::ArgsEXIT& args) {
    Add(args);
    if (!args.flag) exited_ = true;
}

void TraceListener::OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args) {
    Add(args);
    const int value = NextAnswer();
    history_.WriteSystemValue(value);
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(value));
}

void TraceListener::OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args) {
    Add(args);
    // The answer is a position among the enabled items; the register gets the item's index.
    int enabled[rinto::snr::kSelectItems];
    int shown = 0;
    for (int i = 0; i < args.count && i < rinto::snr::kSelectItems; ++i) {
        // With count 4 and mask 0b1101, enabled becomes {0, 2, 3}, and answer 1 picks item 2.
        if ((args.mask >> i) & 1) enabled[shown++] = i;
    }
    int cursor = NextAnswer();
    // An answer out of range counts as the first item; with nothing enabled the register gets -1.
    if (cursor < 0 || cursor >= shown) cursor = 0;
    history_.WriteSelectItem(cursor);
    scripter->GetRegs().SetValue(args.reg, static_cast<short>(shown > 0 ? enabled[cursor] : -1));
}

}  // namespace rinto::tool::snr
