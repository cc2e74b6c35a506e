// Waits on one channel's status, or with a negative channel on every one-shot effect (automatic
// channels and recorded channels that hold no loop), so that looping effects never hold the story.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SEWAIT : public ADV::SoundCommand {
public:
    SEWAIT(ADV* scene, Context* context, const Scripter::ArgsSEWAIT& args);
    int Run() override;

private:
    Scripter::ArgsSEWAIT args_;
};

}  // namespace rinto
