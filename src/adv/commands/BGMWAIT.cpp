/*
 * Polls the player's status bits.
 */
#include "adv/commands/BGMWAIT.h"

#include "sound/BGMPlayer.h"

namespace rinto {

ADV::BGMWAIT::BGMWAIT(ADV* scene, Context* context, const Scripter::ArgsBGMWAIT& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::BGMWAIT::Run() {
    // With mask 3, status 2 still waits, as 3 & 2 is 2.
    return !g_bgmPlayer || (g_bgmPlayer->GetStatus() & args_.mask) == 0 ? 1 : 0;
}

}  // namespace rinto
