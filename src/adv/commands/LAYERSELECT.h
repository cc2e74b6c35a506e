// Chooses the layer ids the selected-layers target (-4) addresses: low ... high, clamped to the
// layer ids.
#pragma once

#include "adv/Command.h"

namespace rinto {

class ADV::LAYERSELECT : public ADV::Command {
public:
    LAYERSELECT(ADV* scene, Context* context, const Scripter::ArgsLAYERSELECT& args);
    int Run() override { return 1; }
};

}  // namespace rinto
