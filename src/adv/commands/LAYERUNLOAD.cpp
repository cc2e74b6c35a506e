/*
 * Slots and pages are resolved in the constructor, so Run clears what the ids addressed at that
 * time. It finishes in the same call and does not wait for the fade.
 */
#include "adv/commands/LAYERUNLOAD.h"

#include "adv/Context.h"
#include "layers/LayerGroup.h"

namespace rinto {

ADV::LAYERUNLOAD::LAYERUNLOAD(ADV* scene, Context* context, const Scripter::ArgsLAYERUNLOAD& args)
    : Command(scene, context), fadeFrames_(static_cast<float>(args.fade)) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_);
}

int ADV::LAYERUNLOAD::Run() {
    for (int k = 0; k < targets_.count; ++k) {
        const LayerTargets::Channel& channel = targets_.channels[k];
        scene_->GetTargetLayer(channel.page)->ClearLayer(channel.slot, fadeFrames_);
    }
    return 1;
}

}  // namespace rinto
