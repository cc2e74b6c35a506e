/*
 * The constructor decodes the new pan into the game state; Run then moves the sounding channel to
 * match, without a fade while skipping.
 */
#include "adv/commands/SEPAN.h"

#include "adv/Context.h"

namespace rinto {

ADV::SEPAN::SEPAN(ADV* scene, Context* context, const Scripter::ArgsSEPAN& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::SEPAN::Run() {
    if (IsRefused(args_.channel, "SEPAN on a channel outside 0 ... 31 refused")) return 1;
    scene_->GetSEPlayer().SetPanpot(args_.channel, Level(args_.pan), Fade(args_.fade));
    return 1;
}

}  // namespace rinto
