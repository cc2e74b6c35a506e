// Closes the message window (at once while skipping); with the wait flag it finishes once the
// window is quiet.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::MSGCLOSE : public ADV::Command {
public:
    MSGCLOSE(ADV* scene, Context* context, const Scripter::ArgsMSGCLOSE& args);
    int Run() override;

private:
    Scripter::ArgsMSGCLOSE args_;
    bool started_ = false;
};

}  // namespace rinto
