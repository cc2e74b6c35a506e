/*
 * Keeps a list of music channels, each a stream with its own volume mover, and cross-fades between
 * them. Play retires what is there through Stop and appends a silent channel; Update starts it
 * once its stream is prepared, then advances the fades and drops channels that are done. The level
 * sent to a stream is the product of the configured music volume, the ducking factor and the
 * channel's fade. Nothing is heard or removed at the end of a fade unless Update keeps being
 * called.
 */
#include "sound/BGMPlayer.h"

#include <algorithm>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/StreamSound.h"
#include "storage/FileInputStream.h"

namespace rinto {

std::unique_ptr<BGMPlayer> g_bgmPlayer;

namespace {

// A channel only moves forward through these. One that is still starting is erased by Stop and
// does not pass through fading.
enum { STATE_STARTING, STATE_PLAYING, STATE_FADING };

constexpr int kMinimumFadeFrames = 4;
constexpr float kDuckingPerFrame = 0.04f;

// The setting is a percentage, so 50 gives 0.5; without save data music plays at full level.
float MusicVolume() {
    return g_saveData ? g_saveData->config.bgmVolume / 100.0f : 1.0f;
}

}  // namespace

struct BGMPlayer::Channel {
    int music = 0;
    int state = STATE_STARTING;
    Mover volume{0.0f};
    std::unique_ptr<StreamSound> stream;
};

BGMPlayer::BGMPlayer() = default;

BGMPlayer::~BGMPlayer() = default;

int BGMPlayer::Play(int music, int loops, float volume, int frames) {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        // A piece that is already fading out does not count as playing: asking for it again adds a
        // second channel for it.
        if (channel->state != STATE_FADING && channel->music == music) {
            channel->volume.Start(volume, static_cast<float>(frames), 0);
            return 0;
        }
    }
    // Comes before the lookup, so an unknown music number still ends what was playing.
    const bool stopped = Stop(frames);
    const MusicInfo* info = g_script ? g_script->GetMusicInfo(music) : nullptr;
    if (!info || !info->name) return stopped ? 1 : 0;

    const std::string path = Script::CreateMusicPath(UTF::ToUTF8(SJIS::ToUTF16(info->name)));
    auto channel = std::make_unique<Channel>();
    channel->music = music;
    // Negative loop counts become 0, which repeats for ever.
    channel->stream = std::make_unique<StreamSound>(std::make_unique<FileInputStream>(path.c_str()),
                                                    static_cast<unsigned>(std::max(loops, 0)));
    // Silent until Update gives it its volume, so the first buffers are not heard at full level.
    channel->stream->SetVolume(0.0f);
    channel->volume.Start(volume, static_cast<float>(frames), 0);
    channels_.push_back(std::move(channel));

    if (g_saveData) {
        // Two flags can be marked for one piece: its place in the table and the number in its
        // entry. Negative values are left out, as the cast would turn them into huge indices.
        if (music >= 0) AchieveData::Mark(g_saveData->achieve.musicFlags, static_cast<u32>(music));
        if (info->number >= 0)
            AchieveData::Mark(g_saveData->achieve.musicFlags, static_cast<u32>(info->number));
    }
    return 1;
}

bool BGMPlayer::Stop(int frames) {
    const float fadeFrames = static_cast<float>(std::max(frames, kMinimumFadeFrames));
    bool changed = false;
    for (auto it = channels_.begin(); it != channels_.end();) {
        Channel& channel = **it;
        // Such a channel has not been started and is still silent, so there is nothing to fade.
        if (channel.state == STATE_STARTING) {
            it = channels_.erase(it);
            changed = true;
            continue;
        }
        // Channels already fading keep their running fade and do not count as a change.
        if (channel.state == STATE_PLAYING) {
            channel.state = STATE_FADING;
            channel.volume.Start(0.0f, fadeFrames, 0);
            changed = true;
        }
        ++it;
    }
    return changed;
}

void BGMPlayer::SetVolume(float volume, int frames) {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        // A new target would bring a fading channel back up, so those are left out.
        if (channel->state != STATE_FADING) channel->volume.Start(volume, static_cast<float>(frames), 0);
    }
}

void BGMPlayer::Mute(float factor) {
    duckingTarget_ = std::clamp(factor, 0.0f, 1.0f);
}

void BGMPlayer::SetStep(float step) {
    step_ = step;
}

void BGMPlayer::Skip() {
    for (const std::unique_ptr<Channel>& channel : channels_) channel->volume.Skip();
    ducking_ = duckingTarget_;
    step_ = 1.0f;
}

void BGMPlayer::Update(float frames) {
    const float step = step_;
    // The multiplier lasts for one Update and has to be set again before each fast-forwarded one.
    step_ = 1.0f;
    // At normal speed, ducking from 1.0 to 0.5 takes 13 frames of 0.04; the min and max below stop
    // it at the target.
    const float duckingMove = kDuckingPerFrame * step * frames;
    if (ducking_ < duckingTarget_) {
        ducking_ = std::min(duckingTarget_, ducking_ + duckingMove);
    } else {
        ducking_ = std::max(duckingTarget_, ducking_ - duckingMove);
    }

    const float musicVolume = MusicVolume();
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state == STATE_STARTING) {
            // The mover is not advanced while the stream prepares, so slow loading does not eat
            // into the fade-in.
            if (channel->stream->IsPreparing()) continue;
            channel->stream->SetVolume(musicVolume * ducking_ * channel->volume.GetCurrentPos());
            channel->stream->Start();
            channel->state = STATE_PLAYING;
            continue;
        }
        channel->volume.Update(step * frames);
        channel->stream->SetVolume(musicVolume * ducking_ * channel->volume.GetCurrentPos());
    }
    // Done after the loop so that the list does not change while it is walked. Erasing a channel
    // also destroys its stream.
    channels_.erase(
        std::remove_if(channels_.begin(), channels_.end(),
                       [](const std::unique_ptr<Channel>& channel) {
                           return (channel->state == STATE_PLAYING && !channel->stream->IsPlaying()) ||
                                  (channel->state == STATE_FADING && !channel->volume.IsMoving());
                       }),
        channels_.end());
}

// There is at most one such channel, since Play has Stop erase or fade the others before it adds a
// new one.
const BGMPlayer::Channel* BGMPlayer::Current() const {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state != STATE_FADING) return channel.get();
    }
    return nullptr;
}

bool BGMPlayer::GetPlaying(int& music, float& volume) const {
    const Channel* channel = Current();
    if (!channel) return false;
    music = channel->music;
    // The target is reported, so a caller in the middle of a fade sees where the volume will end.
    volume = channel->volume.GetTargetPos();
    return true;
}

int BGMPlayer::GetStatus() const {
    const Channel* channel = Current();
    if (!channel) return 0;
    int status = STATUS_PRESENT;
    if (channel->state == STATE_STARTING) status |= STATUS_STARTING;
    if (channel->volume.IsMoving()) status |= STATUS_VOLUME_MOVING;
    return status;
}

uint64_t BGMPlayer::GetTime() const {
    const Channel* channel = Current();
    return channel ? channel->stream->GetCurrentTime() : 0;
}

int BGMPlayer::GetLoops() const {
    const Channel* channel = Current();
    return channel ? channel->stream->GetCurrentLoops() : 0;
}

}  // namespace rinto
