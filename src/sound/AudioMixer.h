// The software mixer behind every voice: a queue of 16-bit buffers per player, each player
// resampled from its own rate to the device's (the playback rate changes the step), given its gain
// and stereo position, summed and clipped to 16 bits. It plays the role an OpenSL ES engine plays
// on the phone: players with a play state, a buffer queue and a buffer-done callback.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/AudioDevice.h"

namespace rinto::Audio {

class Mixer final : public Device::Source {
public:
    // Zero names no player.
    using PlayerId = uint32_t;

    enum PLAYSTATE {
        PLAYSTATE_STOPPED,  // not consuming; the position goes back to 0
        PLAYSTATE_PAUSED,   // not consuming; the position stays
        PLAYSTATE_PLAYING,
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        // Called on the audio thread with no mixer lock held, once per buffer, in queue order,
        // after the mixer has read the buffer for the last time. May call any Mixer operation
        // except DestroyPlayer.
        virtual void OnBufferDone() = 0;
    };

    // Millibel level at or below which a player is silent.
    static constexpr int kSilentMillibels = -32768;

    explicit Mixer(unsigned outputRate);
    ~Mixer() override;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    unsigned GetOutputRate() const { return outputRate_; }

    // Every operation below is thread-safe.

    // Channels 1 or 2, rate > 0, at most `maxBuffers` queued at once; 0 when refused. A new player
    // is stopped, at 0 mB, centred and at normal rate.
    PlayerId CreatePlayer(unsigned channels, unsigned rate, unsigned maxBuffers, Listener* listener);
    // Once this returns the player's buffers are no longer read and its listener is not called
    // again. Must not be called from a listener (it waits for the callbacks in flight).
    void DestroyPlayer(PlayerId id);

    // `frames` interleaved frames in the player's channel count; the memory must stay valid until
    // its OnBufferDone. False when the queue is full or the player unknown.
    bool Enqueue(PlayerId id, const int16_t* samples, unsigned frames);
    void SetPlayState(PlayerId id, PLAYSTATE state);
    // Frames of the player's own rate consumed since it was last stopped.
    uint64_t GetPosition(PlayerId id) const;
    void SetLevel(PlayerId id, int millibels);
    // -1000 full left … 1000 full right. Mono players pan with constant power; stereo players are
    // balanced (the far side is attenuated with the same law, the near side stays at unity).
    void SetStereoPosition(PlayerId id, int permille);
    // 1000 = the player's own rate.
    void SetPlaybackRate(PlayerId id, int permille);

    // Device::Source.
    void Render(int16_t* out, unsigned frames) override;

private:
    struct Player;
    struct Completion {
        PlayerId id;
        Listener* listener;
    };

    Player* Find(PlayerId id) const;
    static void UpdateGains(Player& player);
    void UpdateStep(Player& player) const;
    void MixPlayer(Player& player, float* accumulator, unsigned frames);

    const unsigned outputRate_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Player>> players_;
    PlayerId nextId_ = 1;
    std::vector<float> accumulator_;
    // Filled while mixing, delivered after the lock is released. Audio thread only; reserved for
    // every queued buffer of every player so that mixing does not allocate.
    std::vector<Completion> completions_;
    std::vector<Completion> delivering_;
    size_t completionCapacity_ = 0;
    // Held while callbacks are delivered, so DestroyPlayer can wait for them.
    std::mutex callbackMutex_;
};

}  // namespace rinto::Audio
