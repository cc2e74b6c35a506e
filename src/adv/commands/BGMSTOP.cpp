/*
 * The constructor updates the game state and Run makes the live change.
 */
#include "adv/commands/BGMSTOP.h"

#include "adv/Context.h"
#include "sound/BGMPlayer.h"

namespace rinto {

ADV::BGMSTOP::BGMSTOP(ADV* scene, Context* context, const Scripter::ArgsBGMSTOP& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::BGMSTOP::Run() {
    // Without a player there is nothing to fade, and the command finishes all the same.
    if (g_bgmPlayer) g_bgmPlayer->Stop(Fade(args_.fade));
    return 1;
}

}  // namespace rinto
