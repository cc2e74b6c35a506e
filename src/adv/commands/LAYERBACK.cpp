/*
 * The constructor resolves the targets and whether the group's own properties are copied; Run then
 * does the copying on the live pages.
 */
#include "adv/commands/LAYERBACK.h"

#include "adv/Context.h"
#include "layers/LayerGroup.h"

namespace rinto {

ADV::LAYERBACK::LAYERBACK(ADV* scene, Context* context, const Scripter::ArgsLAYERBACK& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_, copied_);
}

int ADV::LAYERBACK::Run() {
    LayerGroup* front = scene_->GetFrontLayer();
    LayerGroup* back = scene_->GetBackLayer();
    if (copied_) back->CopyProperties(front);
    if (targets_.kind != LayerTargets::KIND_CHANNELS) return 1;
    for (int k = 0; k < targets_.count; ++k) {
        const int slot = targets_.channels[k].slot;
        const Layer* source = front->GetLayer(slot);
        // An empty front slot empties the back slot too, so no older layer stays behind there.
        back->SetLayer(slot, source ? source->Clone() : nullptr);
    }
    return 1;
}

}  // namespace rinto
