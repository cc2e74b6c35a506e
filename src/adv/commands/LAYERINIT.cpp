/*
 * The constructor resets the stored properties and resolves the targets; Run then resets each live
 * layer those targets address.
 */
#include "adv/commands/LAYERINIT.h"

#include "adv/Context.h"
#include "layers/Layer.h"

namespace rinto {

ADV::LAYERINIT::LAYERINIT(ADV* scene, Context* context, const Scripter::ArgsLAYERINIT& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_);
}

int ADV::LAYERINIT::Run() {
    scene_->EnumTargetLayers(targets_, [](Layer* layer, int) { layer->ResetProperties(); });
    return 1;
}

}  // namespace rinto
