/*
 * Feeds an audio voice with decoded sound until the decoder runs dry. Start queues the first
 * buffers before the voice runs, then each OnBufferEnd tries to queue one more. playing_ turns
 * false once nothing is left to decode and no buffer is in flight.
 */
#include "sound/SystemSoundVoice.h"

namespace rinto {

SystemSound::Voice::Voice(const Entry& entry) : decoder_(entry.sound, entry.bytes) {}

SystemSound::Voice::~Voice() {
    stopping_ = true;
    // First: once the audio voice is gone no callback can reach the decoder or the buffer.
    delete voice_;
    voice_ = nullptr;
}

void SystemSound::Voice::Start(float volume) {
    // Set before queueing, because QueueBuffer clears it for a sound without frames.
    playing_ = true;
    voice_ = Audio::Voice::Create(decoder_.GetChannels(), decoder_.GetRate(), this);
    if (!voice_) {
        playing_ = false;
        return;
    }
    while (inFlight_ < kBuffersInFlight && QueueBuffer()) {
    }
    voice_->SetVolume(volume);
    voice_->Start();
}

bool SystemSound::Voice::QueueBuffer() {
    // waitingFrames_ is nonzero when EnqueueBuffer refused decoded frames; they are offered again
    // before anything new is decoded, so none are skipped.
    if (decoder_.IsEnd() && waitingFrames_ == 0) {
        if (inFlight_ == 0) playing_ = false;
        return false;
    }
    const unsigned channels = decoder_.GetChannels();
    if (buffer_.empty()) buffer_.resize(static_cast<size_t>(kBufferFrames) * channels);
    if (waitingFrames_ == 0) waitingFrames_ = decoder_.Decode(buffer_.data(), kBufferFrames);
    if (waitingFrames_ == 0) {
        if (inFlight_ == 0) playing_ = false;
        return false;
    }
    if (!voice_->EnqueueBuffer(buffer_.data(), waitingFrames_ * channels * 2, Audio::PCMTYPE_S16))
        return false;
    waitingFrames_ = 0;
    inFlight_ += 1;
    return true;
}

void SystemSound::Voice::OnBufferEnd(Audio::Voice*) {
    if (stopping_) return;
    inFlight_ -= 1;
    QueueBuffer();
}

}  // namespace rinto
