// An EXIT whose flag is set: no effect, finished at once in every mode.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::NOP : public ADV::Command {
public:
    NOP(ADV* scene, Context* context, const Scripter::ArgsEXIT& args);
    int Run() override { return 1; }
};

}  // namespace rinto
