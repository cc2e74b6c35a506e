/*
 * The constructor stores the selection in the game state; no live layer changes.
 */
#include "adv/commands/LAYERSELECT.h"

#include "adv/Context.h"

namespace rinto {

ADV::LAYERSELECT::LAYERSELECT(ADV* scene, Context* context, const Scripter::ArgsLAYERSELECT& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

}  // namespace rinto
