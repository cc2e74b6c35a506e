// Waits until the scene's voice status has none of the mask's bits.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::VOICEWAIT : public ADV::SoundCommand {
public:
    VOICEWAIT(ADV* scene, Context* context, const Scripter::ArgsVOICEWAIT& args);
    int Run() override;

private:
    Scripter::ArgsVOICEWAIT args_;
};

}  // namespace rinto
