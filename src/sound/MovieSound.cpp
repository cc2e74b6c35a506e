/*
 * Feeds the voice from one reused chunk buffer, counting the chunks it accepted against those
 * OnBufferEnd reports finished.
 */
#include "sound/MovieSound.h"

namespace rinto {

MovieSound::MovieSound(unsigned channels, unsigned rate, Pull pull)
    : channels_(channels), pull_(std::move(pull)), voice_(Audio::Voice::Create(channels, rate, this)) {
    chunk_.resize(static_cast<size_t>(kChunkFrames) * channels_);
    if (voice_) voice_->Start();
}

MovieSound::~MovieSound() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A callback that gets the lock after this neither pulls nor enqueues.
        closed_ = true;
    }
    // Outside the lock: destroying the voice waits for a buffer callback in flight, which takes it.
    voice_.reset();
}

void MovieSound::Update() {
    std::lock_guard<std::mutex> lock(mutex_);
    FillLocked();
}

void MovieSound::Start() {
    if (voice_) voice_->Start();
}

void MovieSound::Stop() {
    if (voice_) voice_->Stop();
}

void MovieSound::SetVolume(float volume) {
    if (voice_) voice_->SetVolume(volume);
}

void MovieSound::OnBufferEnd(Audio::Voice*) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_ > 0) --inFlight_;
    FillLocked();
}

void MovieSound::FillLocked() {
    if (closed_ || !voice_) return;
    while (inFlight_ < kChunksAhead) {
        const unsigned frames = pull_(chunk_.data(), kChunkFrames);
        // Nothing to pull just now, or the sound has ended; the next Update or OnBufferEnd asks
        // again.
        if (frames == 0) return;
        if (!voice_->EnqueueBuffer(chunk_.data(), frames * channels_ * sizeof(int16_t), Audio::PCMTYPE_S16))
            return;
        // Counted only once accepted, since each count is taken back by one OnBufferEnd.
        ++inFlight_;
    }
}

}  // namespace rinto
