// A voice played by the software mixer: a ring of 8 buffers in flight, copied to 16-bit and
// freed as soon as the mixer is done with them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "sound/AudioMixer.h"
#include "sound/AudioVoice.h"

namespace rinto::Audio {

class AudioManager;

class MixerVoice final : public Voice, private Mixer::Listener {
public:
    static constexpr unsigned kBufferCount = 8;

    MixerVoice(std::shared_ptr<AudioManager> manager, unsigned channels, unsigned rate, Delegate* delegate);
    ~MixerVoice() override;

    void Start() override;
    void Stop() override;
    bool IsRunning() override;
    bool IsPlaying() override;
    uint64_t GetPlayedTime() override;
    uint64_t GetPlayedSamples() override;
    bool EnqueueBuffer(const void* data, unsigned bytes, PCMTYPE type) override;
    void SetVolume(float volume) override;
    void SetPanpot(float pan) override;
    void SetPitch(float pitch) override;
    bool Initialize() override;

    // From the manager, under its lock.
    void Pause(bool paused);

    // What the mixer was last given, for tests and the debug overlay. Thread-safe.
    int GetLevelMillibels();
    int GetStereoPositionPermille();
    int GetPlaybackRatePermille();
    unsigned GetBuffersInFlight();

private:
    struct Slot {
        int16_t* buffer = nullptr;
        unsigned frames = 0;
    };

    // Mixer::Listener; the audio thread.
    void OnBufferDone() override;
    bool HasPending() const { return completed_ != enqueued_; }

    std::shared_ptr<AudioManager> manager_;
    Mixer& mixer_;
    Mixer::PlayerId player_ = 0;

    std::mutex mutex_;
    bool notPaused_ = true;
    bool running_ = false;
    uint64_t framesPlayed_ = 0;  // since the player last stopped
    uint64_t framesBase_ = 0;    // before that
    uint32_t completed_ = 0;
    uint32_t enqueued_ = 0;
    Slot ring_[kBufferCount];
    int levelMillibels_ = 0;
    int stereoPermille_ = 0;
    int ratePermille_ = 1000;
};

}  // namespace rinto::Audio
