// An event ends: counts a position.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::EVEND : public ADV::Command {
public:
    EVEND(ADV* scene, Context* context, const Scripter::ArgsEVEND& args);
    int Resume() override;
    int Run() override { return 1; }
};

}  // namespace rinto
