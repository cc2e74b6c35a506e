// Moves one channel's volume; a load restores its loop at the new volume.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SEVOL : public ADV::SoundCommand {
public:
    SEVOL(ADV* scene, Context* context, const Scripter::ArgsSEVOL& args);
    int Run() override;

private:
    Scripter::ArgsSEVOL args_;
};

}  // namespace rinto
