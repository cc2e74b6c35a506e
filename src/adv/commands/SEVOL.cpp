/*
 * The constructor decodes the new volume into the game state; Run passes it to the player, a
 * volume of 500 as 0.5.
 */
#include "adv/commands/SEVOL.h"

#include "adv/Context.h"

namespace rinto {

ADV::SEVOL::SEVOL(ADV* scene, Context* context, const Scripter::ArgsSEVOL& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::SEVOL::Run() {
    if (IsRefused(args_.channel, "SEVOL on a channel outside 0 ... 31 refused")) return 1;
    scene_->GetSEPlayer().SetVolume(args_.channel, Level(args_.volume), Fade(args_.fade));
    return 1;
}

}  // namespace rinto
