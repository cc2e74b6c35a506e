/*
 * Run keeps no state of its own: each call asks the player afresh and returns 0 while a status it
 * waits on still has a bit of the mask.
 */
#include "adv/commands/SEWAIT.h"

#include "adv/Context.h"
#include "adv/GameState.h"

namespace rinto {

ADV::SEWAIT::SEWAIT(ADV* scene, Context* context, const Scripter::ArgsSEWAIT& args)
    : SoundCommand(scene, context), args_(args) {}

int ADV::SEWAIT::Run() {
    const SEPlayer& player = scene_->GetSEPlayer();
    // A negative channel stands for every one-shot effect.
    if (args_.channel >= 0 && IsRefused(args_.channel, "SEWAIT on a channel outside 0 ... 31 refused"))
        return 1;
    if (args_.channel >= 0) return (player.GetStatus(args_.channel) & args_.mask) == 0 ? 1 : 0;
    const GameState& state = context_->GetState();
    for (int bank : player.GetBanks()) {
        // The range test comes first because bank indexes state.se, and automatic channels are
        // negative.
        const bool recordedLoop = IsRecordedChannel(bank) && state.se[bank].id >= 0;
        if (!recordedLoop && (player.GetStatus(bank) & args_.mask) != 0) return 0;
    }
    return 1;
}

}  // namespace rinto
