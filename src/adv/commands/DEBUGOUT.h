// An author's trace line; the scene shows nothing.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::DEBUGOUT : public ADV::Command {
public:
    DEBUGOUT(ADV* scene, Context* context, const Scripter::ArgsDEBUGOUT& args);
    int Run() override { return 1; }
};

}  // namespace rinto
