// Moves one channel's pan; a load restores its loop at the new pan.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SEPAN : public ADV::SoundCommand {
public:
    SEPAN(ADV* scene, Context* context, const Scripter::ArgsSEPAN& args);
    int Run() override;

private:
    Scripter::ArgsSEPAN args_;
};

}  // namespace rinto
