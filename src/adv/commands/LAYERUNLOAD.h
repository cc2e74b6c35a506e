// Takes layers away: a back-page id leaves its back page empty there (shown by the next wipe); a
// front-page id frees its slot at once, so a load later in the same frame can take it. The
// live layer fades out over the given frames while the story goes on.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::LAYERUNLOAD : public ADV::Command {
public:
    LAYERUNLOAD(ADV* scene, Context* context, const Scripter::ArgsLAYERUNLOAD& args);
    int Run() override;

private:
    LayerTargets targets_;
    float fadeFrames_ = 0;
};

}  // namespace rinto
