/*
 * Run claims a channel and starts the effect on its first call only, then polls that channel until
 * no bit of the mask is left.
 */
#include "adv/commands/SEONCE.h"

#include "adv/Context.h"

namespace rinto {

ADV::SEONCE::SEONCE(ADV* scene, Context* context, const Scripter::ArgsSEONCE& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::SEONCE::Run() {
    if (IsSkipping()) return 1;
    SEPlayer& player = scene_->GetSEPlayer();
    if (!started_) {
        // Ends: the player holds finitely many channels.
        channel_ = -1;
        while (player.GetStatus(channel_) & SEPlayer::STATUS_PRESENT) --channel_;
        // With -1 and -2 present the search stops at -3.
        player.Play(channel_, args_.id, 0, 1, Level(args_.volume), Level(args_.pan), args_.param);
        started_ = true;
    }
    return (player.GetStatus(channel_) & args_.mask) == 0 ? 1 : 0;
}

}  // namespace rinto
