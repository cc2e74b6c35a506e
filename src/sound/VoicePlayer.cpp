/*
 * Plays one or more voice files together and fades them out when they are stopped. Play only
 * creates channels in the starting state; Update, called every frame, starts them once all are
 * prepared, sets their volume and removes the finished ones. Stop likewise only marks sounding
 * channels, so old ones can still be fading while new ones start. The status, time and mouth
 * queries read the channel states that these calls leave behind.
 */
#include "sound/VoicePlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/StreamSound.h"
#include "storage/FileInputStream.h"

namespace rinto {

std::unique_ptr<VoicePlayer> g_sysVoice;

namespace {

// A channel moves from starting to playing in Update, and from playing to stopping in Stop. A
// starting channel is removed by Stop directly and does not pass through the stopping state.
enum { STATE_STARTING, STATE_PLAYING, STATE_STOPPING };

}  // namespace

// A stream over one voice file, with what the player needs to know about it. Its volume is the
// voice's own level, before the configured volume is applied.
class VoicePlayer::Channel : public StreamSound {
public:
    Channel(const std::string& path, float start, float length)
        : StreamSound(std::make_unique<FileInputStream>(path.c_str()), start, length) {}

    int lipMask = 0;  // bit n: bust-up n speaks with this voice
    int state = STATE_STARTING;
    float volume = 1.0f;
};

VoicePlayer::VoicePlayer(bool system) : system_(system) {}

VoicePlayer::~VoicePlayer() = default;

bool VoicePlayer::Play(const std::string& names, float volume, unsigned flags) {
    return Play(names, volume, flags, 0.0f, std::numeric_limits<float>::infinity());
}

bool VoicePlayer::Play(const std::string& names, float volume, unsigned flags, float start, float length) {
    Stop();
    // Written so that a NaN volume fails the comparison and becomes 0, as a negative one does.
    const float clamped = volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;
    bool created = false;
    size_t begin = 0;
    // Empty names are skipped, so "a||b" starts two voices. The last name sets end to the size of
    // the string and begin to one past it, which ends the loop.
    while (begin <= names.size()) {
        size_t end = names.find('|', begin);
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(begin, end - begin);
        begin = end + 1;
        if (name.empty()) continue;

        // All bits set: with lip sync but no voice switch flag or no script, the voice moves every
        // bust-up.
        int mask = -1;
        if ((flags & FLAG_VOICE_SWITCH) && g_script) {
            mask = g_script->GetVoiceMask(SJIS::FromUTF16(UTF::ToUTF16(name)));
            // The voice is skipped only when none of its characters is switched on; one shared bit
            // is enough to keep it.
            if (g_saveData && (static_cast<uint32_t>(mask) & g_saveData->config.voiceMask) == 0) continue;
        }
        auto channel = std::make_unique<Channel>(Script::CreateVoicePath(name), start, length);
        channel->volume = clamped;
        channel->lipMask = (flags & FLAG_LIPSYNC) ? mask : 0;
        channels_.push_back(std::move(channel));
        created = true;
    }
    // One value serves all channels, since they share the same start; GetTime adds it to the
    // stream's time.
    startSeconds_ = start;
    return created;
}

void VoicePlayer::Stop() {
    // These have made no sound yet, so they can go without a fade.
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [](const std::unique_ptr<Channel>& channel) {
                                       return channel->state == STATE_STARTING;
                                   }),
                    channels_.end());
    for (const std::unique_ptr<Channel>& channel : channels_) channel->state = STATE_STOPPING;
}

void VoicePlayer::Reset() {
    // Unlike Stop, this drops sounding channels at once and also lifts a suspension.
    suspended_ = false;
    channels_.clear();
}

void VoicePlayer::Suspend(bool suspended) {
    // Repeated calls with the same value must not stop or start the streams again.
    if (suspended == suspended_) return;
    suspended_ = suspended;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        // Starting channels have not been started yet. Update does nothing while suspended, so
        // they wait for it to run again after the resume.
        if (channel->state == STATE_STARTING) continue;
        if (suspended) {
            channel->Stop();
        } else {
            channel->Start();
        }
    }
}

void VoicePlayer::Update(float frames) {
    if (suspended_) return;
    float factor = 1.0f;
    if (g_saveData) {
        factor = (system_ ? g_saveData->config.systemVolume : g_saveData->config.voiceVolume) / 100.0f;
    }
    bool starting = false;
    bool allPrepared = true;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        // The level drops by 1 per frame: a full-volume voice is gone after one update of 1 frame,
        // or two updates of 0.5.
        if (channel->state == STATE_STOPPING) channel->volume = std::max(0.0f, channel->volume - frames);
        channel->SetVolume(factor * channel->volume);
        if (channel->state == STATE_STARTING) {
            starting = true;
            if (channel->IsPreparing()) allPrepared = false;
        }
    }
    // One unprepared channel holds back all the starting ones, which keeps voices named together
    // in step. Their volume was set in the loop above, before they sound.
    if (starting && allPrepared) {
        for (const std::unique_ptr<Channel>& channel : channels_) {
            if (channel->state != STATE_STARTING) continue;
            channel->Start();
            channel->state = STATE_PLAYING;
        }
    }
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [](const std::unique_ptr<Channel>& channel) {
                                       return (channel->state == STATE_PLAYING && !channel->IsPlaying()) ||
                                              (channel->state == STATE_STOPPING && channel->volume <= 0.0f);
                                   }),
                    channels_.end());
}

int VoicePlayer::GetStatus() const {
    int status = 0;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        // Starting outranks playing, whatever the order of the channels.
        if (channel->state == STATE_STARTING) return 3;
        if (channel->state == STATE_PLAYING) status = 2;
    }
    return status;
}

uint64_t VoicePlayer::GetTime() const {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state == STATE_STOPPING) continue;
        // A start that is negative, infinite or NaN counts as 0, so the conversion to an integer
        // below stays defined for those values.
        const double offset =
            std::isfinite(startSeconds_) && startSeconds_ > 0.0f ? startSeconds_ * 1000.0 : 0.0;
        return channel->GetCurrentTime() + static_cast<uint64_t>(offset);
    }
    return 0;
}

int VoicePlayer::GetMouth(int bustup) const {
    // The mask has 32 bits, and shifting by a number outside 0 to 31 would be undefined.
    if (bustup < 0 || bustup > 31) return 0;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state != STATE_PLAYING) continue;
        if (static_cast<uint32_t>(channel->lipMask) & (1u << bustup)) return channel->GetCurrentMouth();
    }
    return 0;
}

}  // namespace rinto
