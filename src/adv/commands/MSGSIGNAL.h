// Releases the message window's next synchronisation point.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::MSGSIGNAL : public ADV::Command {
public:
    MSGSIGNAL(ADV* scene, Context* context, const Scripter::ArgsMSGSIGNAL& args);
    int Run() override;
};

}  // namespace rinto
