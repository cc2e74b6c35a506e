// Moves the music's volume; a load restores the piece at the new volume.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::BGMVOL : public ADV::SoundCommand {
public:
    BGMVOL(ADV* scene, Context* context, const Scripter::ArgsBGMVOL& args);
    int Run() override;

private:
    Scripter::ArgsBGMVOL args_;
};

}  // namespace rinto
