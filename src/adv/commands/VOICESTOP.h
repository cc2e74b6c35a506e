// Stops the scene's voice.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::VOICESTOP : public ADV::SoundCommand {
public:
    VOICESTOP(ADV* scene, Context* context, const Scripter::ArgsVOICESTOP& args);
    int Run() override;
};

}  // namespace rinto
