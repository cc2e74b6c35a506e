// Waits until the voice has played to the scenario's frame: the scene's voice while it plays,
// else the message window's; with neither, finished at once.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::VOICESYNC : public ADV::SoundCommand {
public:
    VOICESYNC(ADV* scene, Context* context, const Scripter::ArgsVOICESYNC& args);
    int Run() override;

private:
    Scripter::ArgsVOICESYNC args_;
};

}  // namespace rinto
