// Waits until none of the listed properties of the target is moving (a missing layer is not).
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"
#include "adv/StoryDecoder.h"

namespace rinto {

class ADV::LAYERWAIT : public ADV::Command {
public:
    LAYERWAIT(ADV* scene, Context* context, const Scripter::ArgsLAYERWAIT& args);
    int Run() override;

private:
    LayerTargets targets_;
    StoryDecoder::Properties properties_;
};

}  // namespace rinto
