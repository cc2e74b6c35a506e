// One Ogg Vorbis sound played from an input stream: music, sound effects and voices. A decoding
// thread of its own opens the stream, creates the voice and keeps it fed with quarter-second
// buffers, at most four (one second) ahead of the listener, looping between the loop points as
// often as asked. While decoding it derives a mouth-opening level every 50 ms for lip-sync.
//
// A stream that cannot be opened, decoded or played fails quietly: it reports neither preparing
// nor playing, so its players treat it as finished.
//
// Threads: the owner's thread constructs, controls, queries and destroys it; the decoding thread
// and the audio thread (OnBufferEnd) meet it under its mutex, which is always taken before the
// voice's and never while the voice's is held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/AudioVoice.h"

namespace rinto {

class InputStream;
class VorbisDecoder;

class StreamSound : public Audio::Voice::Delegate {
public:
    // Loop mode: the loop range ("LOOPSTART=" and "LOOPLENGTH=" comments, else the whole file)
    // plays `passes` times, 0 = for ever; the first pass begins at frame 0.
    StreamSound(std::unique_ptr<InputStream>&& stream, unsigned passes);
    // Range mode: plays once from `start` seconds for `length` seconds; an infinite length plays
    // to the end of the file.
    StreamSound(std::unique_ptr<InputStream>&& stream, float start, float length);
    ~StreamSound() override;
    StreamSound(const StreamSound&) = delete;
    StreamSound& operator=(const StreamSound&) = delete;

    // Remembered until the voice exists. Both do nothing once the stream has failed.
    void Start();
    void Stop();
    // No buffer has been queued yet (and the stream has not failed).
    bool IsPreparing();
    bool IsPlaying();
    // Milliseconds heard so far.
    uint64_t GetCurrentTime();
    // Loop ends the listener has passed; always 0 in range mode.
    int GetCurrentLoops();
    void SetVolume(float volume);  // clamped to 0…1
    float GetVolume();
    void SetPanpot(float pan);  // clamped to -1…1
    float GetPanpot();
    // The mouth level of what is heard now: 0 closed, 1 half, 2 open.
    int GetCurrentMouth();
    // Stops the voice and marks the stream failed.
    void SetError();

    // For tests and headless runs on a virtual clock: blocks until the decoder can do nothing
    // more before the listener moves on (four buffers ahead, the end queued, or failed). False
    // when `timeout` passed first.
    bool WaitUntilBuffered(std::chrono::milliseconds timeout);
    // The same for every stream alive: a headless run calls it before each step of its clock, so
    // that what is heard does not depend on how fast the decoders happen to run. Any thread.
    static bool WaitAllBuffered(std::chrono::milliseconds timeout);
    // Buffers queued and not yet heard, for the debug overlay.
    int GetQueuedBuffers();

    // Audio::Voice::Delegate; the audio thread.
    void OnBufferEnd(Audio::Voice* voice) override;

private:
    static constexpr int kBuffersAhead = 4;
    static constexpr size_t kMouthRingLength = 300;

    StreamSound(std::unique_ptr<InputStream>&& stream, bool rangeMode, unsigned passes, float start,
                float length);
    void Run();
    // Everything below runs on the decoding thread with the mutex held.
    bool Prepare(std::unique_lock<std::mutex>& lock);
    void Fill(std::unique_lock<std::mutex>& lock);
    void SetErrorLocked();
    int UpdateLoopsLocked();
    void AnalyzeMouthLocked(const int16_t* samples, unsigned frames);

    static std::mutex _liveMutex;  // taken before any stream's mutex
    static std::vector<StreamSound*> _live;

    std::mutex mutex_;
    std::condition_variable condition_;          // wakes the decoding thread
    std::condition_variable bufferedCondition_;  // wakes WaitUntilBuffered
    std::thread thread_;

    std::unique_ptr<InputStream> stream_;
    // Decoding thread only, except for destruction after the join.
    std::unique_ptr<VorbisDecoder> decoder_;
    uint8_t* buffer_ = nullptr;
    uint32_t bufferBytes_ = 0;

    Audio::Voice* voice_ = nullptr;
    bool stop_ = false;
    bool preparing_ = true;
    bool playRequested_ = false;
    bool ended_ = false;
    bool failed_ = false;
    bool finished_ = false;  // the decoding thread has returned
    int queued_ = 0;
    unsigned rate_ = 0;
    unsigned channels_ = 0;
    float volume_ = 1.0f;
    float panpot_ = 0.0f;

    const bool rangeMode_;
    const float startSeconds_;
    const float endSeconds_;
    int passBase_ = 1;
    const unsigned passes_;
    uint64_t loopStart_ = 0;
    uint64_t loopEnd_ = 0;
    std::deque<uint64_t> passEnds_;

    std::deque<uint8_t> mouthLevels_;
    uint64_t mouthFirstIndex_ = 0;
    float mouthPeak_ = 0.0f;
    uint32_t mouthWindowFrames_ = 0;
    uint8_t mouthLevel_ = 0;
    uint32_t mouthDuration_ = 0;
};

}  // namespace rinto
