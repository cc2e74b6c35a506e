// The sound of a movie as one voice of the audio engine, so it is mixed, paused and recorded
// like every other sound. The voice is kept fed with chunks pulled from the movie player, both
// from the owner's updates and, as each chunk has played, from the audio thread.
//
// Threads: the owner's thread (the GL thread) constructs, updates, controls and destroys it;
// the audio thread pulls through OnBufferEnd. The mutex serialises the pulls and is taken before
// the voice's, never while it is held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/AudioVoice.h"

namespace rinto {

class MovieSound final : private Audio::Voice::Delegate {
public:
    static constexpr unsigned kChunkFrames = 1024;
    // Chunks in flight: more than one period of a device that pulls 1024 frames at a time.
    static constexpr unsigned kChunksAhead = 6;

    // Copies up to `frames` interleaved frames into `out` and returns how many; may be called on
    // the audio thread, must not block for long there.
    using Pull = std::function<unsigned(int16_t* out, unsigned frames)>;

    // Silent, with everything else working, when the audio engine gives no voice.
    MovieSound(unsigned channels, unsigned rate, Pull pull);
    ~MovieSound() override;
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    // Tops the voice up; a voice that ran dry starts again with what the pull gives.
    void Update();
    void Start();
    // Pauses; what is queued stays queued.
    void Stop();
    void SetVolume(float volume);
    bool HasVoice() const { return voice_ != nullptr; }

private:
    // Audio thread.
    void OnBufferEnd(Audio::Voice* voice) override;
    void FillLocked();

    const unsigned channels_;
    Pull pull_;
    std::unique_ptr<Audio::Voice> voice_;
    std::mutex mutex_;
    std::vector<int16_t> chunk_;
    unsigned inFlight_ = 0;
    bool closed_ = false;
};

}  // namespace rinto
