// An output device without a speaker. By default its clock is virtual: nothing plays until the
// owner advances it, so played time, buffer ends and lip-sync levels are exact and repeatable in
// tests and headless runs. In real-time mode a thread of its own advances it by the wall clock,
// which keeps a machine without sound hardware behaving like one with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/WavWriter.h"
#include "sound/AudioDevice.h"

namespace host {

class NullAudioDevice final : public rinto::Audio::Device {
public:
    struct Options {
        unsigned rate = 48000;
        bool realTime = false;
        // When set, everything mixed is also written there as a stereo 16-bit WAV file.
        std::string wavPath;
    };

    NullAudioDevice();
    explicit NullAudioDevice(Options options);
    ~NullAudioDevice() override;

    unsigned GetRate() const override { return options_.rate; }
    // False when the WAV file cannot be created.
    bool Start(Source* source) override;
    void Stop() override;

    // Virtual clock only: mixes `frames` frames on the calling thread, which acts as the audio
    // thread for the buffer callbacks they cause, and appends the mix to `mixed` when given.
    // Nothing happens before Start or after Stop. One advancing thread at a time.
    void Advance(unsigned frames, std::vector<int16_t>* mixed = nullptr);
    // Frames mixed since Start. Thread-safe.
    uint64_t GetFramesMixed() const { return framesMixed_.load(); }

private:
    void RenderLocked(unsigned frames, std::vector<int16_t>* mixed);
    void RunClock();

    const Options options_;
    std::mutex mutex_;  // held while mixing, so Stop waits for a Render in progress
    Source* source_ = nullptr;
    std::vector<int16_t> chunk_;
    WavWriter wav_;
    std::atomic<uint64_t> framesMixed_{0};

    std::thread clock_;
    std::mutex clockMutex_;
    std::condition_variable clockCondition_;
    bool clockStop_ = false;
};

}  // namespace host
