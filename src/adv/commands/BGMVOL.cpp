/*
 * The constructor stores the new volume in the game state, and Run passes level and fade to the
 * player if there is one.
 */
#include "adv/commands/BGMVOL.h"

#include "adv/Context.h"
#include "sound/BGMPlayer.h"

namespace rinto {

ADV::BGMVOL::BGMVOL(ADV* scene, Context* context, const Scripter::ArgsBGMVOL& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::BGMVOL::Run() {
    if (g_bgmPlayer) g_bgmPlayer->SetVolume(Level(args_.volume), Fade(args_.fade));
    return 1;
}

}  // namespace rinto
