/*
 * Ties an output device to the mixer it pulls from and publishes one such engine through a static
 * shared pointer. Create starts an engine but does not publish it; SetInstance swaps it in and
 * shuts down the one it replaces. The static mutex guards the pointer, the per-object mutex the
 * pause flag and the voice list.
 */
#include "sound/AudioManager.h"

#include <algorithm>

#include "host/Log.h"
#include "sound/MixerVoice.h"

namespace rinto::Audio {

std::mutex AudioManager::_instanceMutex;
std::shared_ptr<AudioManager> AudioManager::_instance;

AudioManager::AudioManager(std::unique_ptr<Device> device, unsigned rate)
    : device_(std::move(device)), mixer_(rate) {}

AudioManager::~AudioManager() {
    Shutdown();
}

std::shared_ptr<AudioManager> AudioManager::Create(std::unique_ptr<Device> device) {
    if (!device) return nullptr;
    const unsigned rate = device->GetRate();
    std::shared_ptr<AudioManager> manager(new AudioManager(std::move(device), rate));
    if (rate == 0 || !manager->device_->Start(&manager->mixer_)) {
        host::Log("Audio : %s", "the output device did not start.");
        // Members die in reverse order, the mixer before the device, so a device that was handed
        // the mixer is dropped here first.
        manager->device_.reset();
        return nullptr;
    }
    manager->running_ = true;
    return manager;
}

std::shared_ptr<AudioManager> AudioManager::GetInstance() {
    std::lock_guard<std::mutex> lock(_instanceMutex);
    return _instance;
}

void AudioManager::SetInstance(std::shared_ptr<AudioManager> manager) {
    std::shared_ptr<AudioManager> previous;
    {
        std::lock_guard<std::mutex> lock(_instanceMutex);
        previous = std::move(_instance);
        _instance = std::move(manager);
    }
    // Outside the lock: stopping waits for the audio thread, whose callbacks may create voices.
    if (previous) previous->Shutdown();
}

void AudioManager::Shutdown() {
    // Both SetInstance and the destructor come here; the flag lets the second call do nothing.
    if (!running_) return;
    running_ = false;
    device_->Stop();
}

void AudioManager::Pause(bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
    for (MixerVoice* voice : voices_) voice->Pause(paused);
}

bool AudioManager::IsPaused() {
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

void AudioManager::AddVoice(MixerVoice* voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.push_back(voice);
    // Under the same lock as Pause, so a pause change cannot slip between adding the voice and
    // setting its state.
    voice->Pause(paused_);
}

void AudioManager::RemoveVoice(MixerVoice* voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

size_t AudioManager::GetVoiceCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_.size();
}

}  // namespace rinto::Audio
