/*
 * Polls the movers of the target layers on each Run; the targets and the property list come from
 * the constructor.
 */
#include "adv/commands/LAYERWAIT.h"

#include "adv/Context.h"
#include "graphics/Mover.h"
#include "layers/Layer.h"

namespace rinto {

ADV::LAYERWAIT::LAYERWAIT(ADV* scene, Context* context, const Scripter::ArgsLAYERWAIT& args)
    : Command(scene, context) {
    StoryDecoder::Decode(context->GetState(), *context, args, targets_, properties_);
}

int ADV::LAYERWAIT::Run() {
    bool moving = false;
    scene_->EnumTargetLayers(targets_, [&](Layer* layer, int) {
        // Testing moving here keeps a later layer at rest from overwriting a true result.
        for (int i = 0; i < properties_.count && !moving; ++i) {
            const Mover* mover = layer->GetProperty(properties_.items[i]);
            moving = mover && mover->IsMoving();
        }
    });
    return moving ? 0 : 1;
}

}  // namespace rinto
