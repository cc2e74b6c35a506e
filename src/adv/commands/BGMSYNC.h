// Waits until the music has played to the scenario's frame, or has stopped.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::BGMSYNC : public ADV::SoundCommand {
public:
    BGMSYNC(ADV* scene, Context* context, const Scripter::ArgsBGMSYNC& args);
    int Run() override;

private:
    Scripter::ArgsBGMSYNC args_;
};

}  // namespace rinto
