// Starts a voice on the scene's voice player (not while skipping); the message window's bust-ups
// move their mouths with it.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::VOICEPLAY : public ADV::SoundCommand {
public:
    VOICEPLAY(ADV* scene, Context* context, const Scripter::ArgsVOICEPLAY& args);
    int Run() override;

private:
    Scripter::ArgsVOICEPLAY args_;
};

}  // namespace rinto
