// A choice. Counts a position when no message is shown, shows the enabled items (marking those
// chosen before) and, once one is taken, stores the item in the result register, the seen-choice
// flags and the choice record, writes the cursor into the branch history and counts a position.
// A replay reads the cursor from the history instead; it stops before a choice that reaches
// its target when shown, or just after one reached when taken (then answered, and Run passes
// it at once). A look-ahead stops at every choice. A choice with no enabled item is passed at
// once, the register set to -1 (logged once).
#pragma once

#include "adv/Command.h"
#include "adv/StoryDecoder.h"

namespace rinto {

class ADV::SELECT : public ADV::Command {
public:
    SELECT(ADV* scene, Context* context, const Scripter::ArgsSELECT& args);
    int Resume() override;
    int Skip() override { return 0; }
    int Run() override;

    bool IsAnswered() const { return answered_; }
    const StoryDecoder::Choices& GetChoices() const { return choices_; }

private:
    void Take(int cursor);
    bool PassEmpty();

    Scripter::ArgsSELECT args_;
    StoryDecoder::Choices choices_;
    bool started_ = false;
    bool answered_ = false;
};

}  // namespace rinto
