// One stream of PCM buffers into the mixer. Producers (streamed sounds, system sounds) queue
// buffers and learn through the delegate when each has been played.
#pragma once

#include <cstdint>

#include "sound/Audio.h"

namespace rinto::Audio {

class Voice {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // Called on the audio thread once per played buffer, with no voice lock held, so it may
        // enqueue the next buffer. Must not block for long and must not delete the voice.
        virtual void OnBufferEnd(Voice* voice) = 0;
    };

    // Null before Initialize(), after a failed one, or when the mixer refuses the format
    // (channels other than 1 or 2, rate 0). The caller owns the voice and deletes it on any
    // thread except the audio thread. `delegate` is not owned and must outlive the voice.
    static Voice* Create(unsigned channels, unsigned rate, Delegate* delegate);

    // Converts `samples` samples to signed 16-bit (or float); unknown types give silence.
    static void CopyPCM_S16(void* dst, const void* src, unsigned samples, PCMTYPE type);
    static void CopyPCM_FLOAT(void* dst, const void* src, unsigned samples, PCMTYPE type);

    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    virtual ~Voice() = default;

    // Every operation is thread-safe: the main thread controls and queries, a producer thread
    // enqueues, the audio thread completes buffers.
    virtual void Start() = 0;
    // Pauses; queued buffers stay queued.
    virtual void Stop() = 0;
    virtual bool IsRunning() = 0;
    // Running with buffers still to play.
    virtual bool IsPlaying() = 0;
    virtual uint64_t GetPlayedTime() = 0;     // milliseconds
    virtual uint64_t GetPlayedSamples() = 0;  // sample frames
    // Copies the buffer; false when 8 buffers are already in flight (nothing changes then) or
    // the copy cannot be made. A voice that ran dry plays again from its next buffer on its own.
    virtual bool EnqueueBuffer(const void* data, unsigned bytes, PCMTYPE type) = 0;
    virtual void SetVolume(float volume) = 0;  // 0…1, as amplitude
    virtual void SetPanpot(float pan) = 0;     // -1 left … 1 right
    virtual void SetPitch(float pitch) = 0;    // playback rate, 0.1…2
    virtual bool Initialize() { return true; }

    unsigned GetChannels() const { return channels_; }
    unsigned GetRate() const { return rate_; }
    Delegate* GetDelegate() const { return delegate_; }

protected:
    Voice(unsigned channels, unsigned rate, Delegate* delegate)
        : delegate_(delegate), channels_(channels), rate_(rate) {}

    Delegate* const delegate_;
    const unsigned channels_;
    const unsigned rate_;
};

}  // namespace rinto::Audio
