// Starts a piece of music, cross-fading from what plays. A piece played once is not recorded,
// so only looping music comes back after a load.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::BGMPLAY : public ADV::SoundCommand {
public:
    BGMPLAY(ADV* scene, Context* context, const Scripter::ArgsBGMPLAY& args);
    int Run() override;

private:
    Scripter::ArgsBGMPLAY args_;
};

}  // namespace rinto
