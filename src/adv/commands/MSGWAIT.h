// Waits for the message window: for section `signal` to pass, or with a negative signal for the
// window to be quiet and the message to be done.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::MSGWAIT : public ADV::Command {
public:
    MSGWAIT(ADV* scene, Context* context, const Scripter::ArgsMSGWAIT& args);
    int Run() override;

private:
    Scripter::ArgsMSGWAIT args_;
};

}  // namespace rinto
