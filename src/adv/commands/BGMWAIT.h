// Waits until the music's status has none of the mask's bits (STATUS_PRESENT: the piece ended).
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::BGMWAIT : public ADV::SoundCommand {
public:
    BGMWAIT(ADV* scene, Context* context, const Scripter::ArgsBGMWAIT& args);
    int Run() override;

private:
    Scripter::ArgsBGMWAIT args_;
};

}  // namespace rinto
