// Fades out every effect; a load brings no loop back.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SESTOPALL : public ADV::SoundCommand {
public:
    SESTOPALL(ADV* scene, Context* context, const Scripter::ArgsSESTOPALL& args);
    int Run() override;

private:
    Scripter::ArgsSESTOPALL args_;
};

}  // namespace rinto
