// Waits for the one-shot animations of the addressed layers to finish. An endless animation is
// not waited for, and no wait outlasts kLimitFrames (each is logged): an animation that never
// ends must not hold the story. While skipping the animations are finished at once.
#pragma once

#include "adv/Command.h"
#include "adv/LayerTargets.h"

namespace rinto {

class ADV::ANIMEWAIT : public ADV::Command {
public:
    // Longer than any built-in one-shot animation runs.
    static constexpr int kLimitFrames = 600;

    ANIMEWAIT(ADV* scene, Context* context, const Scripter::ArgsANIMEWAIT& args);
    int Run() override;

private:
    LayerTargets targets_;
    int frames_ = 0;
};

}  // namespace rinto
