/*
 * Collects the voices of a parse, giving each the volume last set before it.
 */
#include "message/MessageVoicePlayerLayouter.h"

namespace rinto {

// The parser's -1 for a missing argument falls outside the range and so gives full volume.
void MessageVoicePlayer::Layouter::OnVoiceVolume(int percent) {
    volume_ = percent >= 0 && percent <= 100 ? static_cast<float>(percent) / 100.0f : 1.0f;
}

void MessageVoicePlayer::Layouter::OnPlayVoice(const std::string& name) {
    if (!name.empty()) voices_->push_back(Voice{name, volume_});
}

}  // namespace rinto
