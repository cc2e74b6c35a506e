// The MoviePlayer on FFmpeg. A decoding thread keeps a few pictures (RGBA, ready to upload) and
// about a second of sound ahead of the clock; the GL thread picks the newest due picture and
// uploads it, the audio thread takes the sound.
//
// On a real-time clock late pictures are skipped and sound nobody took in time is dropped, so the
// movie keeps to the wall clock. On a virtual clock every query first waits, bounded, until the
// decoder has got past the clock, so what is shown and heard depends on the clock alone.
//
// Threads: the mutex guards everything the decoding thread shares; the upload and the texture
// are the GL thread's. Lock order: the player's mutex is never held while calling out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/movie/MovieFrameTexture.h"
#include "host/movie/MoviePlayer.h"

namespace host {

struct MovieFrame;

class FFmpegMoviePlayer final : public MoviePlayer {
public:
    // Pictures decoded ahead of the clock.
    static constexpr size_t kQueuedPictures = 4;
    // Sound decoded ahead of the listener.
    static constexpr unsigned kSoundAheadFrames = kSoundRate;
    // How long a query on a virtual clock waits for the decoder before it goes on without it.
    static constexpr std::chrono::seconds kDecoderWait{2};

    FFmpegMoviePlayer(const Source& source, const Options& options);
    ~FFmpegMoviePlayer() override;

    bool IsPreparing() override;
    bool IsPlaying() override;
    int64_t GetTime() override;
    void Start() override;
    void Stop() override;
    void Suspend() override;
    void Resume() override;
    void GetVideoSize(int* size) override;
    bool UpdateTexture(float* matrix) override;
    unsigned ReadAudio(int16_t* out, unsigned frames) override;

private:
    using Lock = std::unique_lock<std::mutex>;

    void Run();
    // The decoding thread's view of what is wanted next.
    bool WantsPicture() const;
    bool WantsSound() const;
    void AppendSoundLocked(const std::vector<int16_t>& sound);
    void PushPictureLocked(std::unique_ptr<MovieFrame> frame);
    std::unique_ptr<MovieFrame> TakeSpareLocked();

    // GL thread: waits (virtual clock) until prepared, brings the clock's run state up to date,
    // drops sound nobody took in time and returns the media time in microseconds.
    int64_t SyncLocked(Lock& lock);
    // Virtual clock only: waits until the pictures (and, with `sound`, the sound) are decoded
    // past `time` or have ended.
    void WaitForDecoderLocked(Lock& lock, int64_t time, bool sound);
    void WaitLocked(Lock& lock, const std::function<bool()>& ready);
    bool PicturesPastLocked(int64_t time) const;
    bool SoundPastLocked(int64_t time) const;
    void DropStalePicturesLocked(int64_t time);
    void CheckEndLocked(int64_t time);
    uint64_t QueuedSoundFrames() const { return (sound_.size() - soundHead_) / kSoundChannels; }

    const Source source_;
    const std::shared_ptr<MovieClock> clock_;
    const bool virtualClock_;

    std::mutex mutex_;
    std::condition_variable decoderWake_;
    std::condition_variable consumerWake_;
    std::thread thread_;
    bool stop_ = false;

    // Written by the decoding thread.
    bool prepared_ = false;
    bool failed_ = false;
    bool videoEnded_ = false;
    bool soundEnded_ = false;
    bool soundBlocked_ = false;  // the sound cannot go on until pictures are decoded
    bool decoderDone_ = false;
    int64_t frameMicros_ = 0;
    int64_t lastPictureMicros_ = -1;
    int64_t picturesEndMicros_ = 0;
    int64_t endMicros_ = 0;  // valid once decoderDone_
    std::deque<std::unique_ptr<MovieFrame>> pictures_;
    std::vector<std::unique_ptr<MovieFrame>> spares_;
    // Interleaved; sound_[soundHead_] is frame soundTakenFrames_ of the movie.
    std::vector<int16_t> sound_;
    size_t soundHead_ = 0;
    uint64_t soundTakenFrames_ = 0;
    uint64_t soundDecodedFrames_ = 0;

    // The clock, brought up to date on the GL thread.
    bool playRequested_ = false;
    bool suspended_ = false;
    bool clockRunning_ = false;
    bool everStarted_ = false;
    bool ended_ = false;
    int64_t mediaBaseMicros_ = 0;
    int64_t clockStartMicros_ = 0;
    int64_t mediaMicros_ = 0;  // as of the last sync, for the audio thread
    bool waitWarned_ = false;

    // GL thread only.
    MovieFrameTexture texture_;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
};

}  // namespace host
