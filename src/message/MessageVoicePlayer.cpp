#include "message/MessageVoicePlayer.h"

#include <utility>

#include "message/MessageTextParser.h"
#include "message/MessageVoicePlayerLayouter.h"

namespace rinto {

MessageVoicePlayer::MessageVoicePlayer() : player_(false) {}

MessageVoicePlayer::~MessageVoicePlayer() = default;

std::vector<MessageVoicePlayer::Voice> MessageVoicePlayer::Extract(const std::string& text) {
    std::vector<Voice> voices;
    Layouter layouter(&voices);
    // Without a pronoun delegate: a voice name never comes from a substitution.
    MessageTextParser(text, nullptr).Parse(&layouter);
    return voices;
}

bool MessageVoicePlayer::Play(const std::string& text) {
    std::vector<Voice> voices = Extract(text);
    if (voices.empty()) return false;
    player_.Stop();
    voices_ = std::move(voices);
    next_ = 0;
    pauseFrames_ = 0.0f;
    active_ = true;
    return true;
}

void MessageVoicePlayer::Stop() {
    player_.Stop();
    voices_.clear();
    next_ = 0;
    pauseFrames_ = 0.0f;
    active_ = false;
}

bool MessageVoicePlayer::IsPlaying() const {
    return (player_.GetStatus() & 2) != 0;
}

void MessageVoicePlayer::Update(float frames) {
    if (active_ && !IsPlaying()) {
        if (next_ < voices_.size()) {
            pauseFrames_ += frames;
            if (pauseFrames_ >= kPauseFrames) {
                const Voice& voice = voices_[next_++];
                // No lip-sync: no bust-up speaks along. A voice whose character is switched off
                // starts nothing, and the next one follows after its own pause.
                player_.Play(voice.name, voice.volume, VoicePlayer::FLAG_VOICE_SWITCH);
                pauseFrames_ = 0.0f;
            }
        } else {
            active_ = false;
        }
    }
    player_.Update(frames);
}

}  // namespace rinto
