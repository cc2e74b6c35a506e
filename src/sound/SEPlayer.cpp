/*
 * Keeps a list of sound channels addressed by bank number and moves them from loading to playing
 * to fading. Play opens the file and adds a channel; Update builds its stream once the file is in,
 * starts it once prepared, and from then on sets its level from the channel's movers and the
 * configured volume of its kind. Stopping a started channel only makes it fade, and lookups by
 * bank pass over fading channels, so a new sound can take the bank while the old one dies away.
 * Update erases what has ended or faded.
 */
#include "sound/SEPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "graphics/Mover.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/StreamSound.h"
#include "storage/CachedFile.h"
#include "storage/File.h"
#include "storage/MemoryInputStream.h"

namespace rinto {
namespace {

// Loading lasts until the stream has started, so it covers both reading the file and preparing the
// stream.
enum { STATE_LOADING, STATE_PLAYING, STATE_FADING };

constexpr int kMinimumFadeFrames = 4;

float Clamp(float value, float low, float high) {
    // NaN would pass through std::clamp; as 0 it means silence for a volume and the centre for a
    // pan.
    return std::isnan(value) ? 0.0f : std::clamp(value, low, high);
}

float KindVolume(int kind) {
    // Without save data, or for an unlisted kind, the sound is not scaled. The settings are
    // percentages: 80 gives 0.8.
    if (!g_saveData) return 1.0f;
    const ConfigData& config = g_saveData->config;
    switch (kind) {
        case SEPlayer::KIND_MUSIC:
            return config.bgmVolume / 100.0f;
        case SEPlayer::KIND_SOUND:
            return config.seVolume / 100.0f;
        case SEPlayer::KIND_VOICE:
            return config.voiceVolume / 100.0f;
        case SEPlayer::KIND_SYSTEM:
            return config.systemVolume / 100.0f;
    }
    return 1.0f;
}

}  // namespace

struct SEPlayer::Channel {
    // Declared before the stream, which reads its bytes, so that it is released after it.
    CachedFile::EntryRef file;
    int bank = 0;
    int sound = 0;
    int state = STATE_LOADING;
    // 0 marks a looping sound, the sort that GetLoop reports and Skip keeps.
    int loops = 0;
    int kind = 0;
    Mover volume{0.0f};
    Mover pan{0.0f};
    std::unique_ptr<StreamSound> stream;
};

SEPlayer::SEPlayer() = default;

SEPlayer::~SEPlayer() = default;

void SEPlayer::Play(int bank, int sound, int frames, int loops, float volume, float pan, int kind) {
    volume = Clamp(volume, 0.0f, 1.0f);
    pan = Clamp(pan, -1.0f, 1.0f);
    // Asking again for a loop that is already on this bank only moves its volume and pan; the
    // sound does not restart.
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state != STATE_FADING && channel->bank == bank && channel->sound == sound &&
            channel->kind == kind && channel->loops == 0 && loops == 0) {
            channel->volume.Start(volume, static_cast<float>(frames), 0);
            channel->pan.Start(pan, static_cast<float>(frames), 0);
            return;
        }
    }
    // Clears the bank before the new sound is looked up, so an unknown sound or a missing file
    // still ends the old one. It also keeps at most one channel per bank that is not fading, which
    // the lookups below rely on.
    Stop(bank, 0);
    const SoundInfo* info = g_script ? g_script->GetSoundInfo(sound) : nullptr;
    if (!info || !info->name) return;
    const std::string path = Script::CreateSoundPath(UTF::ToUTF8(SJIS::ToUTF16(info->name)));
    if (!File::Exist(path.c_str())) {
        std::fprintf(stderr, "file not found : %s\n", path.c_str());
        return;
    }
    auto channel = std::make_unique<Channel>();
    channel->file.Open(path.c_str());
    channel->bank = bank;
    channel->sound = sound;
    // Negative counts become 0, the looping case.
    channel->loops = std::max(loops, 0);
    channel->kind = kind;
    // The volume moves from 0 over the given frames, while the pan is in place at once. Update
    // does not advance the movers during loading, so slow loading does not eat up the fade-in.
    channel->volume.Start(volume, static_cast<float>(frames), 0);
    channel->pan.Reset(pan);
    channels_.push_back(std::move(channel));
}

// Leaves the iterator on the next channel in every case, by erase or by increment, so the calling
// loops must not advance it themselves.
void SEPlayer::StopChannel(std::vector<std::unique_ptr<Channel>>::iterator& it, int frames) {
    Channel& channel = **it;
    // Nothing has been heard yet, so there is nothing to fade.
    if (channel.state == STATE_LOADING) {
        it = channels_.erase(it);
        return;
    }
    if (channel.state == STATE_PLAYING) {
        channel.state = STATE_FADING;
        // Even a stop over 0 frames fades over 4. A channel already fading skips this and keeps
        // its own pace.
        channel.volume.Start(0.0f, static_cast<float>(std::max(frames, kMinimumFadeFrames)), 0);
    }
    ++it;
}

void SEPlayer::Stop(int bank, int frames) {
    for (auto it = channels_.begin(); it != channels_.end();) {
        if ((*it)->bank == bank && (*it)->state != STATE_FADING) {
            StopChannel(it, frames);
        } else {
            ++it;
        }
    }
}

void SEPlayer::StopAll(int frames) {
    for (auto it = channels_.begin(); it != channels_.end();) StopChannel(it, frames);
}

void SEPlayer::SetVolume(int bank, float volume, int frames) {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->bank == bank && channel->state != STATE_FADING) {
            channel->volume.Start(Clamp(volume, 0.0f, 1.0f), static_cast<float>(frames), 0);
            // The first match is enough, as a bank has no second channel that is not fading.
            return;
        }
    }
}

void SEPlayer::SetPanpot(int bank, float pan, int frames) {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->bank == bank && channel->state != STATE_FADING) {
            channel->pan.Start(Clamp(pan, -1.0f, 1.0f), static_cast<float>(frames), 0);
            return;
        }
    }
}

int SEPlayer::GetStatus(int bank) const {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->bank != bank || channel->state == STATE_FADING) continue;
        // The flags combine: a sound still loading can also report a moving volume. A bank that is
        // empty or only fading gives 0.
        int status = STATUS_PRESENT;
        if (channel->state == STATE_LOADING) status |= STATUS_LOADING;
        if (channel->volume.IsMoving()) status |= STATUS_VOLUME_MOVING;
        if (channel->pan.IsMoving()) status |= STATUS_PAN_MOVING;
        return status;
    }
    return 0;
}

std::vector<int> SEPlayer::GetBanks() const {
    std::vector<int> banks;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state != STATE_FADING) banks.push_back(channel->bank);
    }
    return banks;
}

bool SEPlayer::GetLoop(int bank, int& sound, float& volume, float& pan) const {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state == STATE_FADING || channel->bank != bank || channel->loops != 0) continue;
        sound = channel->sound;
        // Targets, not current positions: halfway through a fade from 0 to 0.8 this gives 0.8. The
        // outputs are left untouched when no loop is found.
        volume = channel->volume.GetTargetPos();
        pan = channel->pan.GetTargetPos();
        return true;
    }
    return false;
}

void SEPlayer::Suspend(bool suspended) {
    // A repeated call does nothing, so streams are stopped and started once per change.
    if (suspended == suspended_) return;
    suspended_ = suspended;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        // Channels still loading have not started; they wait, because Update returns early while
        // suspended.
        if (channel->state == STATE_LOADING || !channel->stream) continue;
        if (suspended) {
            channel->stream->Stop();
        } else {
            channel->stream->Start();
        }
    }
}

// Counted sounds are stopped, and dropped outright if still loading, while loops stay and have
// their volume and pan moves skipped.
void SEPlayer::Skip() {
    for (auto it = channels_.begin(); it != channels_.end();) {
        if ((*it)->loops != 0) {
            if ((*it)->state == STATE_FADING) {
                ++it;
            } else {
                StopChannel(it, kMinimumFadeFrames);
            }
        } else {
            (*it)->volume.Skip();
            (*it)->pan.Skip();
            ++it;
        }
    }
}

void SEPlayer::Clean() {
    for (const std::unique_ptr<Channel>& channel : channels_) {
        if (channel->state != STATE_FADING) continue;
        // Replaces the fade under way with one of 4 frames, so a long fade does not run its full
        // length.
        channel->volume.Abort();
        channel->volume.Start(0.0f, static_cast<float>(kMinimumFadeFrames), 0);
    }
}

void SEPlayer::Reset() {
    // Otherwise Update would go on returning early and sounds played after the reset would never
    // start.
    suspended_ = false;
    channels_.clear();
}

void SEPlayer::Update(float frames) {
    if (suspended_) return;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        const float factor = KindVolume(channel->kind);
        if (channel->state == STATE_LOADING) {
            // The stream is built once; later updates come back only to ask whether it is
            // prepared.
            if (!channel->stream) {
                const int status = channel->file.GetStatus();
                if (status == CachedFile::STATUS_LOADING) continue;
                u32 size = 0;
                const u8* bytes =
                    status == CachedFile::STATUS_READY ? channel->file.GetBuffer(size) : nullptr;
                // A failed load becomes a stream that fails, so the channel ends like any
                // sound that cannot play.
                channel->stream = std::make_unique<StreamSound>(
                    std::make_unique<MemoryInputStream>(bytes, bytes ? size : 0),
                    static_cast<unsigned>(channel->loops));
                channel->stream->SetVolume(0.0f);
            }
            if (channel->stream->IsPreparing()) continue;
            // Volume and pan are set before Start, so the first samples are not heard at the wrong
            // level.
            channel->stream->SetVolume(factor * channel->volume.GetCurrentPos());
            channel->stream->SetPanpot(channel->pan.GetCurrentPos());
            channel->stream->Start();
            channel->state = STATE_PLAYING;
            continue;
        }
        channel->volume.Update(frames);
        channel->pan.Update(frames);
        // The configured volume is read anew in each update, so a changed setting reaches sounds
        // already playing.
        channel->stream->SetVolume(factor * channel->volume.GetCurrentPos());
        channel->stream->SetPanpot(channel->pan.GetCurrentPos());
    }
    channels_.erase(
        std::remove_if(channels_.begin(), channels_.end(),
                       [](const std::unique_ptr<Channel>& channel) {
                           // Loading channels match neither case, so a stream that is still null
                           // is not touched. A fading channel stays until its fade is over, even
                           // if its sound ends sooner.
                           return (channel->state == STATE_PLAYING && !channel->stream->IsPlaying()) ||
                                  (channel->state == STATE_FADING && !channel->volume.IsMoving());
                       }),
        channels_.end());
}

}  // namespace rinto
