// One playing system sound: decodes its ADPCM into 2400-frame buffers, three in flight, refilled
// from the audio thread as each one ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "sound/AudioVoice.h"
#include "sound/SystemSound.h"
#include "sound/SystemSoundDecoder.h"

namespace rinto {

class SystemSound::Voice final : public Audio::Voice::Delegate {
public:
    static constexpr unsigned kBufferFrames = 2400;
    static constexpr int kBuffersInFlight = 3;

    explicit Voice(const Entry& entry);
    ~Voice() override;

    // Main thread, once. Creates the audio voice and queues the first buffers; without audio
    // the voice is finished at once.
    void Start(float volume);
    // Thread-safe.
    bool IsPlaying() const { return playing_.load(); }

    // Audio::Voice::Delegate; the audio thread.
    void OnBufferEnd(Audio::Voice* voice) override;

private:
    // Start's thread before the audio voice runs, then the audio thread alone.
    bool QueueBuffer();

    SystemSoundDecoder decoder_;
    // Owned. Not a unique_ptr: a callback still in flight while it is deleted must find it set.
    Audio::Voice* voice_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::vector<int16_t> buffer_;
    unsigned waitingFrames_ = 0;
    int inFlight_ = 0;
    std::atomic<bool> playing_{false};
};

}  // namespace rinto
