// Plays an effect on a recorded channel (0 ... 31). A looping one is recorded with its volume,
// pan and volume kind, so that it comes back as it was after a load; a one-shot effect is not
// recorded, and while skipping it is not played and its channel is silenced.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SEPLAY : public ADV::SoundCommand {
public:
    SEPLAY(ADV* scene, Context* context, const Scripter::ArgsSEPLAY& args);
    int Run() override;

private:
    Scripter::ArgsSEPLAY args_;
};

}  // namespace rinto
