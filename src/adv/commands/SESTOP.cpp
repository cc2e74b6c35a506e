/*
 * The constructor decodes the stop into the game state, and Run silences the player's channel,
 * without a fade while skipping.
 */
#include "adv/commands/SESTOP.h"

#include "adv/Context.h"

namespace rinto {

ADV::SESTOP::SESTOP(ADV* scene, Context* context, const Scripter::ArgsSESTOP& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::SESTOP::Run() {
    if (IsRefused(args_.channel, "SESTOP on a channel outside 0 ... 31 refused")) return 1;
    scene_->GetSEPlayer().Stop(args_.channel, Fade(args_.fade));
    return 1;
}

}  // namespace rinto
