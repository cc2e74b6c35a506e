/*
 * Plays 16-bit PCM through one mixer player and counts the frames heard. EnqueueBuffer converts
 * the caller's samples into a heap copy, hands it to the mixer and records it in the ring;
 * OnBufferDone, on the audio thread, frees the oldest copy and then tells the delegate. The player
 * is set playing only while the voice is running, not paused and has a buffer pending. Initialize
 * has to succeed before playback calls, which pass the player id on unchecked. One mutex guards
 * the counters, flags and ring.
 */
#include "sound/MixerVoice.h"

#include <cmath>
#include <cstdlib>

#include "host/Log.h"
#include "sound/AudioManager.h"

namespace rinto::Audio {

MixerVoice::MixerVoice(std::shared_ptr<AudioManager> manager, unsigned channels, unsigned rate,
                       Delegate* delegate)
    : Voice(channels, rate, delegate), manager_(std::move(manager)), mixer_(manager_->GetMixer()) {}

MixerVoice::~MixerVoice() {
    // Still 0 if Initialize failed or never ran; the manager then never got this voice.
    if (player_ != 0) {
        // Leaves the manager first, so that it cannot call Pause on a voice whose player is going
        // away.
        manager_->RemoveVoice(this);
        // Waits for a buffer callback in flight; our lock is not held, so it can finish.
        mixer_.DestroyPlayer(player_);
    }
    // Frees what was still queued; finished and unused slots hold null, which free ignores.
    for (Slot& slot : ring_) std::free(slot.buffer);
}

bool MixerVoice::Initialize() {
    player_ = mixer_.CreatePlayer(channels_, rate_, kBufferCount, this);
    if (player_ == 0) {
        host::Log("Audio : CreateAudioPlayer() failed.(%u channels, %u Hz)", channels_, rate_);
        return false;
    }
    manager_->AddVoice(this);
    return true;
}

void MixerVoice::Pause(bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused) {
        mixer_.SetPlayState(player_, Mixer::PLAYSTATE_PAUSED);
    } else if (running_ && HasPending()) {
        // Resuming an idle or empty voice does nothing here; Start or EnqueueBuffer sets it
        // playing later.
        mixer_.SetPlayState(player_, Mixer::PLAYSTATE_PLAYING);
    }
    notPaused_ = !paused;
}

bool MixerVoice::EnqueueBuffer(const void* data, unsigned bytes, PCMTYPE type) {
    const unsigned bytesPerSample = BytesPerSample(type);
    if (bytesPerSample == 0 || !data) return false;
    // Samples count across all channels: 4096 bytes of 16-bit stereo are 2048 samples, or 1024
    // frames.
    const unsigned samples = bytes / bytesPerSample;
    const unsigned frames = samples / channels_;
    if (frames == 0) return false;

    std::lock_guard<std::mutex> lock(mutex_);
    // Both counters run on and wrap, but their unsigned difference stays right: completed_
    // 0xFFFFFFFE and enqueued_ 2 give 4 in flight. At 8 the ring is full and the buffer is
    // refused.
    if (enqueued_ - completed_ > kBufferCount - 1) return false;
    auto* copy = static_cast<int16_t*>(std::malloc(static_cast<size_t>(samples) * 2));
    if (!copy) {
        host::Log("Audio : %s", "malloc() failed.");
        return false;
    }
    CopyPCM_S16(copy, data, samples, type);
    if (!mixer_.Enqueue(player_, copy, frames)) {
        host::Log("Audio : EnqueueBuffer() failed.(%08x)", enqueued_ - completed_);
        std::free(copy);
        return false;
    }
    // The lock is still held, so a completion of this very buffer cannot read the slot before it
    // is filled.
    ring_[enqueued_ % kBufferCount] = {copy, frames};
    // Tested before the count goes up, so it holds just for the first buffer of an empty queue,
    // when the player is not yet playing.
    if (notPaused_ && running_ && !HasPending()) mixer_.SetPlayState(player_, Mixer::PLAYSTATE_PLAYING);
    enqueued_ += 1;
    return true;
}

void MixerVoice::OnBufferDone() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = ring_[completed_ % kBufferCount];
        framesPlayed_ += slot.frames;
        std::free(slot.buffer);
        slot = {};
        completed_ += 1;
        // The queue ran dry. GetPlayedSamples adds the player's position to framesBase_, so the
        // finished frames move there as the player stops: three buffers of 1024 add 3072.
        if (!HasPending()) {
            framesBase_ += framesPlayed_;
            framesPlayed_ = 0;
            mixer_.SetPlayState(player_, Mixer::PLAYSTATE_STOPPED);
        }
    }
    // Outside the lock, because the delegate may call EnqueueBuffer, which takes the same
    // non-recursive mutex.
    if (delegate_) delegate_->OnBufferEnd(this);
}

void MixerVoice::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (notPaused_ && HasPending()) mixer_.SetPlayState(player_, Mixer::PLAYSTATE_PLAYING);
    running_ = true;
}

void MixerVoice::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pauses the player and leaves ring and counters alone, so Start goes on with the queued
    // buffers.
    if (notPaused_) mixer_.SetPlayState(player_, Mixer::PLAYSTATE_PAUSED);
    running_ = false;
}

bool MixerVoice::IsRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool MixerVoice::IsPlaying() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ && HasPending();
}

uint64_t MixerVoice::GetPlayedTime() {
    // Multiplies first: 22050 frames at 44100 Hz give 500 ms, where dividing first would give 0.
    return GetPlayedSamples() * 1000 / rate_;
}

uint64_t MixerVoice::GetPlayedSamples() {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesBase_ + mixer_.GetPosition(player_);
}

void MixerVoice::SetVolume(float volume) {
    // Zero, negative and NaN volumes fail the test below and stay silent.
    int level = Mixer::kSilentMillibels;
    if (volume > 0.0f) {
        const float clamped = volume < 1.0f ? volume : 1.0f;
        // Amplitude to hundredths of a decibel: 1 gives 0 and 0.5 gives about -602.
        const float millibels = 2000.0f * std::log10(clamped);
        level = millibels > static_cast<float>(Mixer::kSilentMillibels) ? static_cast<int>(millibels)
                                                                        : Mixer::kSilentMillibels;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    levelMillibels_ = level;
    mixer_.SetLevel(player_, level);
}

void MixerVoice::SetPanpot(float pan) {
    // NaN stays in the centre; 0.25 becomes 250.
    int permille = 0;
    if (pan <= -1.0f) {
        permille = -1000;
    } else if (pan >= 1.0f) {
        permille = 1000;
    } else if (!std::isnan(pan)) {
        permille = static_cast<int>(pan * 1000.0f);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    stereoPermille_ = permille;
    mixer_.SetStereoPosition(player_, permille);
}

void MixerVoice::SetPitch(float pitch) {
    // NaN keeps normal speed; other values are held to 100…2000, so 1.5 becomes 1500 and 3 becomes
    // 2000.
    int permille = 1000;
    if (pitch <= 0.1f) {
        permille = 100;
    } else if (pitch >= 2.0f) {
        permille = 2000;
    } else if (!std::isnan(pitch)) {
        permille = static_cast<int>(pitch * 1000.0f);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ratePermille_ = permille;
    mixer_.SetPlaybackRate(player_, permille);
}

int MixerVoice::GetLevelMillibels() {
    std::lock_guard<std::mutex> lock(mutex_);
    return levelMillibels_;
}

int MixerVoice::GetStereoPositionPermille() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stereoPermille_;
}

int MixerVoice::GetPlaybackRatePermille() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ratePermille_;
}

unsigned MixerVoice::GetBuffersInFlight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return enqueued_ - completed_;
}

}  // namespace rinto::Audio
