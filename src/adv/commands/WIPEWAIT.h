// Waits for the screen's wipe to end.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::WIPEWAIT : public ADV::Command {
public:
    WIPEWAIT(ADV* scene, Context* context, const Scripter::ArgsWIPEWAIT& args);
    int Run() override;
};

}  // namespace rinto
