// A one-shot effect on the first free automatic channel (-1, -2, ...); waits on that channel's
// status with the mask (0: finished at once). Nothing plays while skipping.
#pragma once

#include "adv/commands/SoundCommand.h"

namespace rinto {

class ADV::SEONCE : public ADV::SoundCommand {
public:
    SEONCE(ADV* scene, Context* context, const Scripter::ArgsSEONCE& args);
    int Run() override;

private:
    Scripter::ArgsSEONCE args_;
    int channel_ = 0;
    bool started_ = false;
};

}  // namespace rinto
