// The window style of the messages that follow: bits 0-3 the layout, bits 4-7 the alignment.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::MSGINIT : public ADV::Command {
public:
    MSGINIT(ADV* scene, Context* context, const Scripter::ArgsMSGINIT& args);
    int Run() override { return 1; }
};

}  // namespace rinto
