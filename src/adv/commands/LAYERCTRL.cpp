/*
 * The constructor works out the target channels and the value the state holds for each; Run starts
 * the movers, by the script's values or by the stored ones.
 */
#include "adv/commands/LAYERCTRL.h"

#include "adv/Context.h"
#include "graphics/Mover.h"
#include "layers/Layer.h"

namespace rinto {

ADV::LAYERCTRL::LAYERCTRL(ADV* scene, Context* context, const Scripter::ArgsLAYERCTRL& args)
    : Command(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_, stored_);
}

int ADV::LAYERCTRL::Run() {
    const bool skipping = scene_->IsSkipEnabled(context_);
    const auto value = static_cast<float>(args_.params[0]);
    const auto frames = static_cast<float>(args_.params[1]);
    const auto flags = static_cast<unsigned>(args_.params[2]);
    scene_->EnumTargetLayers(targets_, [&](Layer* layer, int channel) {
        Mover* mover = layer->GetProperty(args_.property);
        if (!mover) return;
        if (skipping) {
            // The stored value is absolute, so the relative flag must go: a move by 50 from 100,
            // stored as 150, would otherwise end at 250.
            mover->Start(static_cast<float>(stored_[channel]), 0,
                         (flags & ~Mover::FLAG_RELATIVE) | Mover::FLAG_INTERRUPT);
        } else {
            mover->Start(value, frames, flags);
        }
    });
    return 1;
}

}  // namespace rinto
