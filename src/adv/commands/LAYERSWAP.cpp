/*
 * The constructor exchanges the ids in the game state; Run moves no layer and only renumbers those
 * in the affected slots.
 */
#include "adv/commands/LAYERSWAP.h"

#include "adv/Context.h"
#include "layers/Layer.h"

namespace rinto {

ADV::LAYERSWAP::LAYERSWAP(ADV* scene, Context* context, const Scripter::ArgsLAYERSWAP& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_);
}

int ADV::LAYERSWAP::Run() {
    for (int k = 0; k < targets_.count; ++k) {
        const LayerTargets::Channel& channel = targets_.channels[k];
        // The slot's layers on both pages are the id's now.
        for (const int page : {LayerTargets::PAGE_FRONT, LayerTargets::PAGE_BACK}) {
            // If id 2 now owns slot 5, the layers there get sub-Z 2; an empty slot is skipped.
            if (Layer* layer = scene_->GetLayer(page, channel.slot)) layer->SetSubZ(channel.id);
        }
    }
    return 1;
}

}  // namespace rinto
