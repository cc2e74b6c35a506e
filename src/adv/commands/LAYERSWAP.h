// Two layer ids exchange their slots and pages, and with them their drawing order.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::LAYERSWAP : public ADV::Command {
public:
    LAYERSWAP(ADV* scene, Context* context, const Scripter::ArgsLAYERSWAP& args);
    int Run() override;

private:
    LayerTargets targets_;
};

}  // namespace rinto
