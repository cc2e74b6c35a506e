// A backlog text; the backlog reads it from the scenario itself, so the scene passes it.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::LOGSET : public ADV::Command {
public:
    LOGSET(ADV* scene, Context* context, const Scripter::ArgsLOGSET& args);
    int Run() override { return 1; }
};

}  // namespace rinto
