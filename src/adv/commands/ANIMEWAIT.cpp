/*
 * Holds the story while an addressed animation that can end is still running. The targets are
 * decoded once, and each Run tests them afresh, returning 0 to wait and 1 to go on.
 */
#include "adv/commands/ANIMEWAIT.h"

#include "adv/Context.h"
#include "host/Log.h"
#include "layers/AnimationLayer.h"

namespace rinto {

ADV::ANIMEWAIT::ANIMEWAIT(ADV* scene, Context* context, const Scripter::ArgsANIMEWAIT& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_);
}

int ADV::ANIMEWAIT::Run() {
    const bool skipping = scene_->IsSkipEnabled(context_);
    bool waiting = false;
    scene_->EnumTargetLayers(targets_, [&](Layer* layer, int channel) {
        auto* animation = dynamic_cast<AnimationLayer*>(layer);
        if (!animation) return;
        if (animation->IsEndless()) {
            // Zero only on the first Run, so the log is not repeated every frame.
            if (frames_ == 0) {
                host::Log("ADV : ANIMEWAIT of layer %d, an endless animation, does not wait",
                          targets_.channels[channel].id);
            }
            return;
        }
        if (skipping) animation->SetDone();
        if (!animation->IsDone()) waiting = true;
    });
    if (!waiting) return 1;
    // The first 599 waiting calls return 0; the 600th logs and goes on.
    if (++frames_ < kLimitFrames) return 0;
    host::Log("ADV : ANIMEWAIT gave up after %d frames; an animation did not finish", kLimitFrames);
    return 1;
}

}  // namespace rinto
