// Fades out the effects of one channel; a load brings none back there.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SESTOP : public ADV::SoundCommand {
public:
    SESTOP(ADV* scene, Context* context, const Scripter::ArgsSESTOP& args);
    int Run() override;

private:
    Scripter::ArgsSESTOP args_;
};

}  // namespace rinto
