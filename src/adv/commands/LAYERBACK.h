// Prepares the back page from the front page: the addressed layers get a copy there and are
// addressed on the back page until the next wipe; -2 does the same for the page group's own
// properties.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::LAYERBACK : public ADV::Command {
public:
    LAYERBACK(ADV* scene, Context* context, const Scripter::ArgsLAYERBACK& args);
    int Run() override;

private:
    LayerTargets targets_;
    bool copied_ = false;
};

}  // namespace rinto
