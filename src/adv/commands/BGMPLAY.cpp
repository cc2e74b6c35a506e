/*
 * The constructor puts the music into the game state and Run starts the sound, so the recorded
 * state does not depend on Run.
 */
#include "adv/commands/BGMPLAY.h"

#include "adv/Context.h"
#include "sound/BGMPlayer.h"

namespace rinto {

ADV::BGMPLAY::BGMPLAY(ADV* scene, Context* context, const Scripter::ArgsBGMPLAY& args)
    : SoundCommand(scene, context), args_(args) {
    StoryDecoder::Decode(context->GetState(), *context, args);
}

int ADV::BGMPLAY::Run() {
    // A missing player still finishes the command.
    if (g_bgmPlayer) g_bgmPlayer->Play(args_.id, args_.once, Level(args_.volume), Fade(args_.fade));
    return 1;
}

}  // namespace rinto
