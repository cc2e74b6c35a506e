// The single audio engine: the output device, the mixer that feeds it, the pause state and the
// live voices. Audio::Initialize creates it; each voice holds a reference, so a voice that
// outlives Audio::Finalize stays safe (it just goes quiet).
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "sound/AudioDevice.h"
#include "sound/AudioMixer.h"

namespace rinto::Audio {

class MixerVoice;

class AudioManager {
public:
    // Starts `device` on a new mixer; null, with a log line, when it cannot start.
    static std::shared_ptr<AudioManager> Create(std::unique_ptr<Device> device);
    // The engine set by Audio::Initialize, or null. Thread-safe.
    static std::shared_ptr<AudioManager> GetInstance();
    static void SetInstance(std::shared_ptr<AudioManager> manager);

    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    Mixer& GetMixer() { return mixer_; }
    // Stops the device for good; no voice is mixed afterwards. Main thread.
    void Shutdown();

    // Thread-safe. The manager's lock is taken before any voice's, never after.
    void Pause(bool paused);
    bool IsPaused();
    // The voice takes the current pause state.
    void AddVoice(MixerVoice* voice);
    void RemoveVoice(MixerVoice* voice);
    size_t GetVoiceCount();

private:
    AudioManager(std::unique_ptr<Device> device, unsigned rate);

    static std::mutex _instanceMutex;
    static std::shared_ptr<AudioManager> _instance;

    std::unique_ptr<Device> device_;
    Mixer mixer_;
    std::mutex mutex_;
    bool paused_ = false;
    bool running_ = false;
    std::vector<MixerVoice*> voices_;
};

}  // namespace rinto::Audio
