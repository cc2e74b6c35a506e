/*
 * Decodes a Vorbis stream on its own thread and feeds it to an audio voice one buffer at a time.
 * The constructor starts the thread, which opens the decoder and creates the voice in Prepare,
 * then loops in Fill: decode, wait for room in the queue, enqueue, analyse the mouth levels. The
 * audio thread's OnBufferEnd frees a slot and wakes Fill. The owner's calls share state with both
 * under mutex_, and settings made before the voice exists are stored and applied once it does.
 * Loops and mouth levels are worked out against what the voice has played, not what has been
 * decoded.
 */
#include "sound/StreamSound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "sound/VorbisDecoder.h"
#include "storage/InputStream.h"

namespace rinto {
namespace {

// std::clamp would hand a NaN straight back, so it becomes 0 here; infinities land on the bounds.
float ClampFinite(float value, float low, float high) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, low, high);
}

uint64_t SecondsToFrames(float seconds, unsigned rate) {
    // Written as a negation so that NaN also gives 0.
    if (!(seconds > 0.0f)) return 0;
    const double frames = static_cast<double>(seconds) * rate;
    // Converting a double beyond the range of uint64_t is undefined, so values near 2^64 (about
    // 1.84e19) and infinity saturate instead.
    return frames >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(frames);
}

}  // namespace

std::mutex StreamSound::_liveMutex;
std::vector<StreamSound*> StreamSound::_live;

StreamSound::StreamSound(std::unique_ptr<InputStream>&& stream, unsigned passes)
    : StreamSound(std::move(stream), false, passes, 0.0f, 0.0f) {}

StreamSound::StreamSound(std::unique_ptr<InputStream>&& stream, float start, float length)
    : StreamSound(std::move(stream), true, 1, start, length) {}

StreamSound::StreamSound(std::unique_ptr<InputStream>&& stream, bool rangeMode, unsigned passes, float start,
                         float length)
    : stream_(std::move(stream)),
      rangeMode_(rangeMode),
      startSeconds_(start),
      endSeconds_(start + length),
      passes_(passes) {
    {
        std::lock_guard<std::mutex> lock(_liveMutex);
        _live.push_back(this);
    }
    // Started last, when the members Run reads are initialised.
    thread_ = std::thread(&StreamSound::Run, this);
}

// Leaving _live comes first: WaitAllBuffered holds _liveMutex while it walks the list, so it
// cannot meet a stream being torn down. The join must precede the frees, because the decoding
// thread writes buffer_ and calls the voice. The decoder goes before the stream it was opened on.
StreamSound::~StreamSound() {
    {
        std::lock_guard<std::mutex> lock(_liveMutex);
        _live.erase(std::remove(_live.begin(), _live.end(), this), _live.end());
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the decoding thread cannot test stop_, miss the notification
        // and then sleep for good.
        stop_ = true;
    }
    condition_.notify_all();
    thread_.join();
    std::free(buffer_);
    // Without our lock: deleting the voice waits for a buffer callback in flight, which takes it.
    delete voice_;
    voice_ = nullptr;
    if (decoder_) decoder_->Close();
    decoder_.reset();
    stream_.reset();
}

void StreamSound::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both calls release the lock while they work but return with it held, so finished_ is written
    // under it.
    if (Prepare(lock)) Fill(lock);
    finished_ = true;
    bufferedCondition_.notify_all();
}

bool StreamSound::Prepare(std::unique_lock<std::mutex>& lock) {
    InputStream* stream = stream_.get();
    // Opening and seeking read the file; without the lock, the owner's calls do not wait for that.
    lock.unlock();
    auto decoder = std::make_unique<VorbisDecoder>();
    bool opened = stream && decoder->Open(stream);
    const unsigned rate = opened ? decoder->GetRate() : 0;
    const unsigned channels = opened ? decoder->GetChannels() : 0;
    // Fill divides by a frame size made from the channel count, so zero must not get through.
    if (opened && (rate == 0 || channels == 0)) opened = false;
    if (opened) {
        const uint64_t total = decoder->GetTotalFrames();
        if (rangeMode_) {
            loopStart_ = SecondsToFrames(startSeconds_, rate);
            // A start of 1.5 s and a length of 2 s at 44100 Hz give frames 66150 to 154350. An
            // infinite length makes the end infinite, which selects the file's total.
            loopEnd_ = std::isfinite(endSeconds_) ? SecondsToFrames(endSeconds_, rate) : total;
            if (loopStart_ > 0 && !decoder->Seek(loopStart_)) opened = false;
        } else {
            loopStart_ = decoder->FindNumberComment("LOOPSTART=").value_or(0);
            const std::optional<uint64_t> length = decoder->FindNumberComment("LOOPLENGTH=");
            // LOOPSTART 1000 with LOOPLENGTH 5000 ends at frame 6000; an absent or zero length
            // means the end of the file.
            loopEnd_ = length && *length > 0 ? loopStart_ + *length : total;
            // A loop that holds nothing would spin the decoder for ever: loop the whole file.
            if (loopStart_ >= loopEnd_ || (total > 0 && loopStart_ >= total)) {
                // A start plus length that overflows wraps to below the start, so it ends up here
                // too.
                loopStart_ = 0;
                loopEnd_ = total;
            }
        }
    }
    lock.lock();
    decoder_ = std::move(decoder);
    if (!opened) {
        SetErrorLocked();
        return false;
    }

    rate_ = rate;
    channels_ = channels;
    voice_ = Audio::Voice::Create(channels, rate, this);
    if (!voice_) {
        SetErrorLocked();
        return false;
    }
    // Applies what the owner asked for while there was no voice.
    voice_->SetVolume(volume_);
    voice_->SetPanpot(panpot_);
    if (playRequested_) voice_->Start();

    // A quarter second of 16-bit samples: 44100 Hz stereo gives 2 * 11025 * 2 = 44100 bytes. A
    // rate below 4 gives 0, which the check below turns into a failure.
    bufferBytes_ = channels * (rate / 4) * 2;
    buffer_ = static_cast<uint8_t*>(std::malloc(bufferBytes_));
    if (!buffer_ || bufferBytes_ == 0) {
        SetErrorLocked();
        return false;
    }
    return true;
}

void StreamSound::Fill(std::unique_lock<std::mutex>& lock) {
    const unsigned frameBytes = channels_ * 2;
    uint64_t decodedFrames = 0;  // across passes: the timeline the voice plays
    uint64_t passFrames = 0;
    unsigned passesDone = 0;
    bool playbackEnded = false;

    while (!stop_) {
        // a, b: decode until the buffer is full or playback has ended, without the lock.
        lock.unlock();
        uint32_t filled = 0;
        bool decodeError = false;
        // One buffer may hold the end of a pass and the start of the next, so a loop leaves no gap
        // and does not cut the buffer short.
        while (filled < bufferBytes_ && !playbackEnded) {
            const long result = decoder_->Read(buffer_ + filled, static_cast<int>(bufferBytes_ - filled));
            if (result < 0) {
                decodeError = true;
                break;
            }
            bool passEnded = result == 0;
            if (result > 0) {
                uint64_t frames = static_cast<uint64_t>(result) / frameBytes;
                const uint64_t position = decoder_->Tell();
                if (position >= loopEnd_) {
                    // Tell gives the position after the read. With the loop end at 6000, a read of
                    // 1024 frames that stops at 6500 keeps 524. The min keeps the unsigned count
                    // from wrapping when the overshoot exceeds the read.
                    frames -= std::min(frames, position - loopEnd_);
                    passEnded = true;
                }
                filled += static_cast<uint32_t>(frames * frameBytes);
                decodedFrames += frames;
                passFrames += frames;
            }
            if (!passEnded) continue;
            passesDone += 1;
            if (passFrames == 0) {
                // Nothing in this pass (an empty file, or a loop start past the data): stop
                // rather than loop on nothing.
                playbackEnded = true;
                break;
            }
            {
                std::lock_guard<std::mutex> passLock(mutex_);
                // Recorded on the running timeline: a loop from 1000 to 6000 gives ends at 6000,
                // 11000, 16000, as the first pass starts at frame 0.
                passEnds_.push_back(decodedFrames);
            }
            passFrames = 0;
            // With passes_ at 3, passes one and two are followed by another and the third is not.
            // A failed seek ends playback like a last pass, and what was decoded is still queued.
            const bool again = !rangeMode_ && (passes_ == 0 || passesDone < passes_);
            if (!again || !decoder_->Seek(loopStart_)) playbackEnded = true;
        }
        lock.lock();
        if (decodeError) {
            SetErrorLocked();
            return;
        }

        // c: queue what was decoded, never more than four buffers ahead.
        if (filled > 0) {
            condition_.wait(lock, [this] { return stop_ || queued_ < kBuffersAhead; });
            if (stop_) break;
            lock.unlock();
            const bool queued = voice_->EnqueueBuffer(buffer_, filled, Audio::PCMTYPE_S16);
            lock.lock();
            if (!queued) {
                SetErrorLocked();
                return;
            }
            AnalyzeMouthLocked(reinterpret_cast<const int16_t*>(buffer_), filled / frameBytes);
            // OnBufferEnd may already have run for this buffer; the count is signed, so a
            // decrement that comes first still balances.
            queued_ += 1;
            preparing_ = false;
            ended_ = playbackEnded;
            bufferedCondition_.notify_all();
        } else {
            // Only the end of playback leaves nothing to queue: the round after the last buffer,
            // or the first round of a stream without audio.
            ended_ = playbackEnded;
            bufferedCondition_.notify_all();
            // A finished stream parks here until it is destroyed.
            condition_.wait(lock, [this] { return stop_ || (queued_ < kBuffersAhead && !ended_); });
        }
        // d.
        UpdateLoopsLocked();
    }
}

// The voice is stopped but kept, since deleting it belongs to the destructor. Waiters are woken
// because a failed stream counts as buffered.
void StreamSound::SetErrorLocked() {
    if (voice_) voice_->Stop();
    failed_ = true;
    bufferedCondition_.notify_all();
}

void StreamSound::SetError() {
    std::lock_guard<std::mutex> lock(mutex_);
    SetErrorLocked();
}

int StreamSound::UpdateLoopsLocked() {
    if (rangeMode_ || !voice_) return 0;
    const uint64_t played = voice_->GetPlayedSamples();
    while (!passEnds_.empty() && passEnds_.front() <= played) {
        passEnds_.pop_front();
        passBase_ += 1;
    }
    // passBase_ starts at 1, so this is 0 until the first end is heard. With ends at 6000 and
    // 11000, 11000 played frames give 2.
    return passBase_ - 1;
}

void StreamSound::AnalyzeMouthLocked(const int16_t* samples, unsigned frames) {
    // 50 ms of frames, 2205 at 44100 Hz.
    const uint32_t window = rate_ / 20;
    if (window == 0) return;
    // Keep one window before the one heard now; older levels are no longer asked for.
    const uint64_t heardWindow = voice_->GetPlayedSamples() / window;
    const uint64_t first = heardWindow >= 2 ? heardWindow - 1 : heardWindow;
    if (first > mouthFirstIndex_) {
        // mouthLevels_[i] belongs to window mouthFirstIndex_ + i, so each removal from the front
        // must advance the index by the same amount.
        const uint64_t drop = std::min<uint64_t>(first - mouthFirstIndex_, mouthLevels_.size());
        mouthLevels_.erase(mouthLevels_.begin(), mouthLevels_.begin() + static_cast<std::ptrdiff_t>(drop));
        mouthFirstIndex_ += drop;
    }

    for (unsigned frame = 0; frame < frames; ++frame) {
        for (unsigned c = 0; c < channels_; ++c) {
            const float level = std::abs(static_cast<float>(samples[frame * channels_ + c])) / 32768.0f;
            mouthPeak_ = std::max(mouthPeak_, level);
        }
        // The peak and the count are fields because a window can straddle two buffers.
        if (++mouthWindowFrames_ < window) continue;

        // The thresholds differ by direction so that a peak hovering near one does not flicker:
        // 0.5 leaves both level 1 and level 2 as they are. The level moves one step per window, so
        // a closed mouth passes through half-open.
        uint8_t next = mouthLevel_;
        if (mouthLevel_ == 2) {
            if (mouthPeak_ < 0.45f) next = 1;
        } else if (mouthLevel_ == 1) {
            if (mouthPeak_ > 0.55f) {
                next = 2;
            } else if (mouthPeak_ < 0.1f) {
                next = 0;
            }
        } else if (mouthPeak_ > 0.12f) {
            next = 1;
        }
        if (next == mouthLevel_) {
            mouthDuration_ += 1;
            // A half-open mouth that lingers closes.
            if (next == 1 && mouthDuration_ >= 4) {
                next = 0;
                mouthDuration_ = 0;
            }
        } else {
            mouthDuration_ = 0;
        }
        mouthLevel_ = next;
        if (mouthLevels_.size() >= kMouthRingLength) {
            mouthLevels_.pop_front();
            mouthFirstIndex_ += 1;
        }
        mouthLevels_.push_back(next);
        mouthPeak_ = 0.0f;
        mouthWindowFrames_ = 0;
    }
}

void StreamSound::OnBufferEnd(Audio::Voice*) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_ -= 1;
    }
    condition_.notify_all();
}

void StreamSound::Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    playRequested_ = true;
    if (voice_) voice_->Start();
}

void StreamSound::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    playRequested_ = false;
    if (voice_) voice_->Stop();
}

bool StreamSound::IsPreparing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !failed_ && preparing_;
}

// Until the last buffer is queued this is true even while loading or when the voice has run dry;
// after that the voice decides.
bool StreamSound::IsPlaying() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || !playRequested_) return false;
    if (!ended_) return true;
    return voice_ && voice_->IsPlaying();
}

uint64_t StreamSound::GetCurrentTime() {
    std::lock_guard<std::mutex> lock(mutex_);
    return voice_ ? voice_->GetPlayedTime() : 0;
}

int StreamSound::GetCurrentLoops() {
    std::lock_guard<std::mutex> lock(mutex_);
    return UpdateLoopsLocked();
}

void StreamSound::SetVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = ClampFinite(volume, 0.0f, 1.0f);
    if (voice_) voice_->SetVolume(volume_);
}

float StreamSound::GetVolume() {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

void StreamSound::SetPanpot(float pan) {
    std::lock_guard<std::mutex> lock(mutex_);
    panpot_ = ClampFinite(pan, -1.0f, 1.0f);
    if (voice_) voice_->SetPanpot(panpot_);
}

float StreamSound::GetPanpot() {
    std::lock_guard<std::mutex> lock(mutex_);
    return panpot_;
}

int StreamSound::GetCurrentMouth() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!voice_) return 0;
    // At 1230 ms the index is 24; with mouthFirstIndex_ at 23 that is the second level held. An
    // index outside the held range falls back to the newest level.
    const uint64_t index = voice_->GetPlayedTime() / 50;
    if (mouthLevels_.empty()) return 0;
    if (index >= mouthFirstIndex_ && index - mouthFirstIndex_ < mouthLevels_.size()) {
        return mouthLevels_[index - mouthFirstIndex_];
    }
    return mouthLevels_.back();
}

bool StreamSound::WaitUntilBuffered(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return bufferedCondition_.wait_for(
        lock, timeout, [this] { return failed_ || finished_ || ended_ || queued_ >= kBuffersAhead; });
}

bool StreamSound::WaitAllBuffered(std::chrono::milliseconds timeout) {
    // Held throughout, so creating or destroying a stream waits meanwhile. The timeout applies to
    // each stream in turn, not to the whole call.
    std::lock_guard<std::mutex> lock(_liveMutex);
    for (StreamSound* sound : _live) {
        if (!sound->WaitUntilBuffered(timeout)) return false;
    }
    return true;
}

int StreamSound::GetQueuedBuffers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_;
}

}  // namespace rinto
