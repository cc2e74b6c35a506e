/*
 * Polls the music's clock without touching the game state.
 */
#include "adv/commands/BGMSYNC.h"

#include "sound/BGMPlayer.h"

namespace rinto {

ADV::BGMSYNC::BGMSYNC(ADV* scene, Context* context, const Scripter::ArgsBGMSYNC& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::BGMSYNC::Run() {
    // Without a player or a present piece no frame would ever arrive, so the wait ends.
    if (!g_bgmPlayer || (g_bgmPlayer->GetStatus() & BGMPlayer::STATUS_PRESENT) == 0) return 1;
    return HasReachedFrame(g_bgmPlayer->GetTime(), args_.frame) ? 1 : 0;
}

}  // namespace rinto
