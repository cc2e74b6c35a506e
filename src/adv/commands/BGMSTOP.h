// Fades the music out; nothing plays after a load.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::BGMSTOP : public ADV::SoundCommand {
public:
    BGMSTOP(ADV* scene, Context* context, const Scripter::ArgsBGMSTOP& args);
    int Run() override;

private:
    Scripter::ArgsBGMSTOP args_;
};

}  // namespace rinto
