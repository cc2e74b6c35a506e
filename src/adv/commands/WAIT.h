// Waits |frames| frames. Kind 1 may be cut short by a tap outside the windows; skip mode ends
// any wait.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::WAIT : public ADV::Command {
public:
    WAIT(ADV* scene, Context* context, const Scripter::ArgsWAIT& args);
    int Run() override;

private:
    Scripter::ArgsWAIT args_;
    bool started_ = false;
};

}  // namespace rinto
