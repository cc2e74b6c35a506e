// Moves one property of the target to a value (or by it, with flags bit 7) over a duration; the
// move runs on after the command. While skipping the property jumps to the value the game state
// holds, so a relative move that interrupts a running one cannot leave the screen elsewhere than
// a loaded game would put it.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::LAYERCTRL : public ADV::Command {
public:
    LAYERCTRL(ADV* scene, Context* context, const Scripter::ArgsLAYERCTRL& args);
    int Run() override;

private:
    Scripter::ArgsLAYERCTRL args_;
    LayerTargets targets_;
    int stored_[LayerTargets::kMax] = {};
};

}  // namespace rinto
