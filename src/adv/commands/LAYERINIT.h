// Puts the target's properties back to their defaults, stored and live.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::LAYERINIT : public ADV::Command {
public:
    LAYERINIT(ADV* scene, Context* context, const Scripter::ArgsLAYERINIT& args);
    int Run() override;

private:
    LayerTargets targets_;
};

}  // namespace rinto
