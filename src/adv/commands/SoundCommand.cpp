/*
 * The skip test, the channel check and the frame clock live here for the sound commands to share.
 */
#include "adv/commands/SoundCommand.h"

#include "adv/Context.h"
#include "adv/GameState.h"

namespace rinto {

bool ADV::SoundCommand::IsRecordedChannel(int channel) {
    return channel >= 0 && channel < GameState::kSEChannels;
}

bool ADV::SoundCommand::HasReachedFrame(uint64_t milliseconds, int frame) {
    // The division rounds down: 16 ms is frame 0, 17 ms frame 1 and 1000 ms frame 60.
    return static_cast<int64_t>(milliseconds * 3 / 50) >= static_cast<int64_t>(frame);
}

bool ADV::SoundCommand::IsSkipping() const {
    return scene_ && scene_->IsSkipEnabled(context_);
}

bool ADV::SoundCommand::IsRefused(int channel, const char* text) {
    if (IsRecordedChannel(channel)) return false;
    context_->LogOnce(text);
    return true;
}

}  // namespace rinto
