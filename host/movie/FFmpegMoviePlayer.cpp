/*
 * Plays a movie by letting one decoding thread fill queues that the GL and audio threads empty.
 * Run waits on decoderWake_ until a queue has room, decodes with the mutex released, and signals
 * consumerWake_ after each step. The GL thread's queries go through SyncLocked, which turns the
 * clock into media time, and those that report progress then let CheckEndLocked decide whether the
 * movie is over. ReadAudio leaves the clock alone and relies on the flags the GL thread last set.
 * Picture buffers circulate from spares_ through the decoder and pictures_ to the texture and
 * back.
 */
#include "host/movie/FFmpegMoviePlayer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/Log.h"
#include "host/movie/MovieClock.h"
#include "host/movie/MovieDecoder.h"
#include "host/movie/MovieInput.h"

namespace host {
namespace {

// Picture times are rounded to microseconds from the stream's own time base, the clock is not:
// a picture this close to the clock counts as due.
constexpr int64_t kDueToleranceMicros = 1000;
// Sound this far behind the clock will never be heard in time and is dropped.
constexpr int64_t kLateSoundMicros = 200'000;
// A picture this far after the one before it is taken as damage, not as a long still.
constexpr int64_t kMaxPictureGapMicros = 60'000'000;

// Flips v: the pictures are uploaded top row first, the copy samples v = 0 at the bottom.
constexpr float kFlipMatrix[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};

// Multiplies before dividing to keep the fraction of a second: kSoundRate / 2 frames give 500,000.
// The remainder is cut off, not rounded.
int64_t FramesToMicros(uint64_t frames) {
    return static_cast<int64_t>(frames * 1'000'000 / MoviePlayer::kSoundRate);
}

}  // namespace

std::unique_ptr<MoviePlayer> MoviePlayer::Create(const Source& source, const Options& options) {
    return std::make_unique<FFmpegMoviePlayer>(source, options);
}

FFmpegMoviePlayer::FFmpegMoviePlayer(const Source& source, const Options& options)
    : source_(source),
      clock_(options.clock ? options.clock : MovieClock::ForRun()),
      virtualClock_(clock_->IsVirtual()),
      texture_(options.texture, options.external) {
    // No movie: ended before anything asks, so a wait for it cannot hang.
    if (source_.path.empty()) {
        failed_ = true;
        return;
    }
    // Started last, when all members are constructed, because Run uses them at once.
    thread_ = std::thread(&FFmpegMoviePlayer::Run, this);
}

// stop_ is set under the mutex so that the thread cannot check it and then fall asleep past the
// signal. Run looks at it once per round, so the join lasts until a decoding step in progress is
// done; only then may the members go.
FFmpegMoviePlayer::~FFmpegMoviePlayer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    decoderWake_.notify_all();
    consumerWake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void FFmpegMoviePlayer::Run() {
    auto decoder = std::make_unique<MovieDecoder>();
    // This text stands only when MovieInput::Open returns nothing; decoder->Open clears it and
    // writes its own reason.
    std::string error = "cannot open the file";
    std::unique_ptr<MovieInput> input =
        MovieInput::Open(source_.path, source_.offsetBytes, source_.sizeBytes);
    if (!input || !decoder->Open(std::move(input), &error)) {
        Log("movie : %s (%llu bytes at %llu): %s", source_.path.c_str(),
            static_cast<unsigned long long>(source_.sizeBytes),
            static_cast<unsigned long long>(source_.offsetBytes), error.c_str());
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        consumerWake_.notify_all();
        return;
    }
    const double fps = decoder->Info().framesPerSecond;
    std::vector<int16_t> sound;
    Lock lock(mutex_);
    // At 25 pictures a second this is 40,000. An unknown rate gives 0, and then the last picture
    // adds no length to the movie.
    frameMicros_ = fps > 0 ? static_cast<int64_t>(1e6 / fps) : 0;
    // A missing stream counts as ended from the start, so nothing waits for it.
    videoEnded_ = !decoder->HasVideo();
    soundEnded_ = !decoder->HasSound();
    // A movie without pictures is ready at once; one with pictures once its first is decoded.
    prepared_ = videoEnded_;
    consumerWake_.notify_all();
    while (!(videoEnded_ && soundEnded_)) {
        decoderWake_.wait(lock, [this] { return stop_ || WantsPicture() || WantsSound(); });
        if (stop_) return;
        // Pictures go first when both are wanted, since reading one also delivers the sound that
        // lies before it in the file.
        const bool picture = WantsPicture();
        std::unique_ptr<MovieFrame> frame = picture ? TakeSpareLocked() : nullptr;
        // Decoding runs unlocked so the consumers can go on. The choice made above stays valid
        // meanwhile, because they only take from the queues and this thread alone adds to them.
        lock.unlock();
        const bool read = picture ? decoder->ReadFrame(frame.get(), &sound) : decoder->ReadSound(&sound);
        lock.lock();
        // Appended even when no picture came, as the search for one may have decoded sound on its
        // way to the end of the file.
        AppendSoundLocked(sound);
        sound.clear();
        if (picture && read) {
            PushPictureLocked(std::move(frame));
            soundBlocked_ = false;
        } else if (picture) {
            videoEnded_ = true;
            spares_.push_back(std::move(frame));
        } else if (!read && !decoder->SoundEnded()) {
            // No sound, yet not its end: the decoder holds too many compressed pictures. Asking
            // again would fail the same way until a picture has been read, which clears the flag.
            soundBlocked_ = true;
        }
        soundEnded_ = decoder->SoundEnded();
        // Covers a movie whose pictures all fail to decode: it must become ready too, or its sound
        // would never start.
        if (videoEnded_) prepared_ = true;
        consumerWake_.notify_all();
    }
    // The longer stream decides. Pictures ending at 10,000,000 and sound ending at 10,200,000 give
    // 10,200,000. The value is set before decoderDone_ under one lock, as CheckEndLocked reads it
    // once that flag is up.
    endMicros_ = std::max(picturesEndMicros_, FramesToMicros(soundDecodedFrames_));
    decoderDone_ = true;
    consumerWake_.notify_all();
}

bool FFmpegMoviePlayer::WantsPicture() const {
    return !videoEnded_ && pictures_.size() < kQueuedPictures;
}

// The limit only stops further ReadSound calls; sound that arrives with a picture is appended
// beyond it.
bool FFmpegMoviePlayer::WantsSound() const {
    return !soundEnded_ && !soundBlocked_ && QueuedSoundFrames() < kSoundAheadFrames;
}

// A spare keeps its pixel storage, so pictures of an unchanged size need no new allocation.
std::unique_ptr<MovieFrame> FFmpegMoviePlayer::TakeSpareLocked() {
    if (spares_.empty()) return std::make_unique<MovieFrame>();
    std::unique_ptr<MovieFrame> frame = std::move(spares_.back());
    spares_.pop_back();
    return frame;
}

void FFmpegMoviePlayer::PushPictureLocked(std::unique_ptr<MovieFrame> frame) {
    // With the last picture at 2,000,000 and 40,000 per frame, a time of 100,000,000 becomes
    // 2,040,000. The first picture is not checked, since lastPictureMicros_ is still -1.
    if (lastPictureMicros_ >= 0 && frame->timeMicros > lastPictureMicros_ + kMaxPictureGapMicros) {
        frame->timeMicros = lastPictureMicros_ + frameMicros_;
    }
    lastPictureMicros_ = frame->timeMicros;
    picturesEndMicros_ = std::max(picturesEndMicros_, frame->timeMicros + frameMicros_);
    pictures_.push_back(std::move(frame));
    prepared_ = true;
}

void FFmpegMoviePlayer::AppendSoundLocked(const std::vector<int16_t>& sound) {
    if (sound.empty()) return;
    // Keep the queue from creeping: move the unread rest to the front once half is read.
    if (soundHead_ > 0 && soundHead_ >= sound_.size() / 2) {
        sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(soundHead_));
        soundHead_ = 0;
    }
    sound_.insert(sound_.end(), sound.begin(), sound.end());
    // Counts from the start of the movie and is not lowered when sound is taken or dropped, so it
    // can be compared with the media time.
    soundDecodedFrames_ += sound.size() / kSoundChannels;
}

// Releases the lock while it sleeps, so callers must expect shared state to have changed. A
// failure, a stop or the time limit also ends the wait, and the caller goes on with whatever is
// there; the warning is logged once per player.
void FFmpegMoviePlayer::WaitLocked(Lock& lock, const std::function<bool()>& ready) {
    if (ready()) return;
    if (!consumerWake_.wait_for(lock, kDecoderWait, [&] { return failed_ || stop_ || ready(); }) &&
        !waitWarned_) {
        waitWarned_ = true;
        Log("movie : %s: the decoder fell behind the frame clock", source_.path.c_str());
    }
}

int64_t FFmpegMoviePlayer::SyncLocked(Lock& lock) {
    if (virtualClock_) WaitLocked(lock, [this] { return prepared_; });
    const int64_t now = clock_->NowMicros();
    // Media time passes only while all of these hold. Starting at 5,000,000 and stopping at
    // 7,000,000 leaves a base of 2,000,000; after a new start at 9,000,000, a clock of 9,500,000
    // gives 2,500,000.
    const bool run = playRequested_ && prepared_ && !failed_ && !suspended_ && !ended_;
    if (run && !clockRunning_) {
        clockRunning_ = true;
        everStarted_ = true;
        clockStartMicros_ = now;
    } else if (!run && clockRunning_) {
        mediaBaseMicros_ += now - clockStartMicros_;
        clockRunning_ = false;
    }
    const int64_t time = mediaBaseMicros_ + (clockRunning_ ? now - clockStartMicros_ : 0);
    mediaMicros_ = time;
    // Sound nobody took in time; after a stall of the listener it catches up with the clock.
    const int64_t taken = FramesToMicros(soundTakenFrames_);
    // At time 1,000,000 with 700,000 taken, the limit is 800,000, so 100,000 microseconds or
    // kSoundRate / 10 frames are dropped. If fewer are queued, all of them go and a later sync
    // drops the rest.
    if (everStarted_ && taken < time - kLateSoundMicros) {
        const uint64_t behind =
            static_cast<uint64_t>(time - kLateSoundMicros - taken) * kSoundRate / 1'000'000;
        const uint64_t dropped = std::min<uint64_t>(behind, QueuedSoundFrames());
        soundHead_ += dropped * kSoundChannels;
        soundTakenFrames_ += dropped;
        if (dropped > 0) decoderWake_.notify_all();
    }
    return time;
}

// Only a newest picture that lies beyond the due range proves that no other due picture is still
// to come.
bool FFmpegMoviePlayer::PicturesPastLocked(int64_t time) const {
    return videoEnded_ || (!pictures_.empty() && pictures_.back()->timeMicros > time + kDueToleranceMicros);
}

// Blocked sound counts as past, because waiting for it would not help until more pictures are
// read.
bool FFmpegMoviePlayer::SoundPastLocked(int64_t time) const {
    return soundEnded_ || soundBlocked_ || FramesToMicros(soundDecodedFrames_) > time;
}

void FFmpegMoviePlayer::DropStalePicturesLocked(int64_t time) {
    bool dropped = false;
    // Drops the front only when the one behind it is due as well. With pictures at 0, 40,000 and
    // 80,000 and a time of 79,500, the first two go and 80,000 stays.
    while (pictures_.size() >= 2 && pictures_[1]->timeMicros <= time + kDueToleranceMicros) {
        spares_.push_back(std::move(pictures_.front()));
        pictures_.pop_front();
        dropped = true;
    }
    if (dropped) decoderWake_.notify_all();
}

void FFmpegMoviePlayer::WaitForDecoderLocked(Lock& lock, int64_t time, bool sound) {
    if (!virtualClock_) return;
    WaitLocked(lock, [&] {
        // Dropping belongs inside the condition: a queue full of old pictures would leave the
        // decoder no room to reach `time`, and the wait would run to its limit.
        DropStalePicturesLocked(time);
        return PicturesPastLocked(time) && (!sound || SoundPastLocked(time));
    });
}

void FFmpegMoviePlayer::CheckEndLocked(int64_t time) {
    if (ended_ || !decoderDone_ || time < endMicros_) return;
    ended_ = true;
    // Stopping the clock here keeps the next SyncLocked from adding more time to the base, which
    // now rests at the end. ended_ is not cleared again, so a later Start does not replay the
    // movie.
    clockRunning_ = false;
    mediaBaseMicros_ = endMicros_;
    mediaMicros_ = endMicros_;
}

bool FFmpegMoviePlayer::IsPreparing() {
    Lock lock(mutex_);
    SyncLocked(lock);
    return !prepared_ && !failed_;
}

bool FFmpegMoviePlayer::IsPlaying() {
    Lock lock(mutex_);
    const int64_t time = SyncLocked(lock);
    WaitForDecoderLocked(lock, time, true);
    CheckEndLocked(time);
    // A movie that is suspended or still preparing counts as playing once Start was called.
    return playRequested_ && !ended_ && !failed_;
}

int64_t FFmpegMoviePlayer::GetTime() {
    Lock lock(mutex_);
    const int64_t time = SyncLocked(lock);
    WaitForDecoderLocked(lock, time, true);
    CheckEndLocked(time);
    return (ended_ ? endMicros_ : time) / 1000;
}

void FFmpegMoviePlayer::Start() {
    Lock lock(mutex_);
    // Only records the wish. If the movie is not prepared yet, the first sync after it is ready
    // starts the clock.
    playRequested_ = true;
    SyncLocked(lock);
}

void FFmpegMoviePlayer::Stop() {
    Lock lock(mutex_);
    playRequested_ = false;
    SyncLocked(lock);
}

void FFmpegMoviePlayer::Suspend() {
    Lock lock(mutex_);
    // Kept apart from playRequested_, so Resume does not start a movie that Stop has halted.
    suspended_ = true;
    SyncLocked(lock);
}

void FFmpegMoviePlayer::Resume() {
    Lock lock(mutex_);
    suspended_ = false;
    SyncLocked(lock);
}

void FFmpegMoviePlayer::GetVideoSize(int* size) {
    // Both are 0 until the first picture has been uploaded.
    size[0] = videoWidth_;
    size[1] = videoHeight_;
}

// Returns true only when a new picture reached the texture; otherwise the matrix is left
// untouched. The picture is taken out of the queue under the lock and uploaded without it, so a
// slow upload does not hold up decoding.
bool FFmpegMoviePlayer::UpdateTexture(float* matrix) {
    std::unique_ptr<MovieFrame> picked;
    {
        Lock lock(mutex_);
        const int64_t time = SyncLocked(lock);
        if (!everStarted_ || failed_) return false;
        WaitForDecoderLocked(lock, time, false);
        DropStalePicturesLocked(time);
        if (!pictures_.empty() && pictures_.front()->timeMicros <= time + kDueToleranceMicros) {
            picked = std::move(pictures_.front());
            pictures_.pop_front();
            decoderWake_.notify_all();
        }
        CheckEndLocked(time);
    }
    if (!picked) return false;
    const bool uploaded = texture_.Upload(*picked);
    if (uploaded) {
        videoWidth_ = picked->width;
        videoHeight_ = picked->height;
        std::memcpy(matrix, kFlipMatrix, sizeof(kFlipMatrix));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The buffer goes back even after a failed upload, ready for the next picture.
    spares_.push_back(std::move(picked));
    return uploaded;
}

// Returns how many frames were copied, which may be fewer than asked; the rest of `out` is not
// written.
unsigned FFmpegMoviePlayer::ReadAudio(int16_t* out, unsigned frames) {
    Lock lock(mutex_);
    if (!everStarted_ || !playRequested_ || suspended_ || failed_ || frames == 0) return 0;
    if (virtualClock_) {
        WaitLocked(lock, [&] { return QueuedSoundFrames() >= frames || soundEnded_ || soundBlocked_; });
        // Stop or Suspend may have run while the wait had released the lock, so both are asked
        // again.
        if (!playRequested_ || suspended_) return 0;
    }
    const auto taken = static_cast<unsigned>(std::min<uint64_t>(frames, QueuedSoundFrames()));
    std::memcpy(out, sound_.data() + soundHead_,
                static_cast<size_t>(taken) * kSoundChannels * sizeof(int16_t));
    soundHead_ += static_cast<size_t>(taken) * kSoundChannels;
    soundTakenFrames_ += taken;
    if (taken > 0) decoderWake_.notify_all();
    return taken;
}

}  // namespace host
