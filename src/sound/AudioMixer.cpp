/*
 * Turns queued 16-bit buffers into one interleaved stereo stream. Control calls look a player up
 * by id and change it under mutex_; Render, on the audio thread, takes the same lock, lets
 * MixPlayer add each playing player into a float accumulator, then rounds and clips the sum.
 * Finished buffers are noted while mixing and reported after mutex_ is released, under
 * callbackMutex_. Where both locks are needed together, callbackMutex_ comes first, and no code
 * here may take it while holding mutex_.
 */
#include "sound/AudioMixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace rinto::Audio {

struct Mixer::Player {
    struct Buffer {
        const int16_t* samples;
        unsigned frames;
    };

    PlayerId id = 0;
    unsigned channels = 0;
    unsigned rate = 0;
    Listener* listener = nullptr;
    std::vector<Buffer> ring;
    // Slot of the oldest queued buffer; the live ones are the `count` slots from here, wrapping at
    // the end of the ring.
    unsigned head = 0;
    unsigned count = 0;
    PLAYSTATE state = PLAYSTATE_STOPPED;
    uint64_t consumedFrames = 0;  // whole buffers since the last stop
    unsigned frameIndex = 0;      // in the head buffer
    uint32_t fraction = 0;        // 0.32 fixed point between frameIndex and the next frame
    uint64_t step = 0;            // 32.32 fixed point source frames per output frame
    int millibels = 0;
    int stereoPermille = 0;
    int ratePermille = 1000;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
};

Mixer::Mixer(unsigned outputRate) : outputRate_(outputRate > 0 ? outputRate : 1) {}

Mixer::~Mixer() = default;

Mixer::Player* Mixer::Find(PlayerId id) const {
    for (const std::unique_ptr<Player>& player : players_) {
        if (player->id == id) return player.get();
    }
    return nullptr;
}

void Mixer::UpdateGains(Player& player) {
    // 2000 millibels are a factor of ten in amplitude: -2000 gives 0.1, and -600 gives about 0.5.
    const float amplitude = player.millibels <= kSilentMillibels
                                ? 0.0f
                                : std::pow(10.0f, static_cast<float>(player.millibels) / 2000.0f);
    const float position = static_cast<float>(std::clamp(player.stereoPermille, -1000, 1000)) / 1000.0f;
    if (player.channels == 1) {
        // The angle runs from 0 (left) to a quarter turn (right), so the squares of the two gains
        // add up to a constant. Centred, it is pi/4 and both sides get about 0.707 of the
        // amplitude.
        const float theta = (position + 1.0f) * std::numbers::pi_v<float> / 4.0f;
        player.gainLeft = amplitude * std::cos(theta);
        player.gainRight = amplitude * std::sin(theta);
    } else {
        // At position 0.5 the left channel drops to cos(pi/4), about 0.707, while the right keeps
        // the full amplitude; at 0 neither is reduced.
        const float far = std::cos(std::abs(position) * std::numbers::pi_v<float> / 2.0f);
        player.gainLeft = amplitude * (position > 0.0f ? far : 1.0f);
        player.gainRight = amplitude * (position < 0.0f ? far : 1.0f);
    }
}

void Mixer::UpdateStep(Player& player) const {
    // A 22050 Hz player at 1000 permille on a 44100 Hz device gets a step of 0.5, stored as 2^31.
    // The lower bound of 1 keeps a player moving when the division rounds down to zero.
    const uint64_t numerator =
        (static_cast<uint64_t>(player.rate) * static_cast<uint64_t>(player.ratePermille)) << 32;
    player.step = std::max<uint64_t>(1, numerator / (static_cast<uint64_t>(outputRate_) * 1000u));
}

Mixer::PlayerId Mixer::CreatePlayer(unsigned channels, unsigned rate, unsigned maxBuffers,
                                    Listener* listener) {
    if (channels < 1 || channels > 2 || rate == 0 || maxBuffers == 0) return 0;
    auto player = std::make_unique<Player>();
    player->channels = channels;
    player->rate = rate;
    player->listener = listener;
    player->ring.resize(maxBuffers);
    UpdateGains(*player);

    std::lock_guard<std::mutex> lock(mutex_);
    UpdateStep(*player);
    player->id = nextId_++;
    // After wrapping round, the counter skips 0, which stands for a refused player.
    if (nextId_ == 0) nextId_ = 1;
    completionCapacity_ += maxBuffers;
    players_.push_back(std::move(player));
    return players_.back()->id;
}

// The two locks are taken one after the other, never nested: Render takes mutex_ while it holds
// callbackMutex_, so holding them here in the opposite order could deadlock.
void Mixer::DestroyPlayer(PlayerId id) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = std::find_if(players_.begin(), players_.end(),
                               [id](const std::unique_ptr<Player>& player) { return player->id == id; });
        if (it == players_.end()) return;
        completionCapacity_ -= (*it)->ring.size();
        players_.erase(it);
        // Completions already collected for it are dropped at delivery: it is no longer found.
    }
    // Wait for a delivery that found the player before it was erased.
    std::lock_guard<std::mutex> callbackLock(callbackMutex_);
}

bool Mixer::Enqueue(PlayerId id, const int16_t* samples, unsigned frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    Player* player = Find(id);
    if (!player || player->count >= player->ring.size() || !samples) return false;
    // With 8 slots, head 6 and 3 buffers queued, the new one goes to slot 9 % 8 = 1.
    const unsigned slot = (player->head + player->count) % static_cast<unsigned>(player->ring.size());
    player->ring[slot] = {samples, frames};
    player->count += 1;
    return true;
}

void Mixer::SetPlayState(PlayerId id, PLAYSTATE state) {
    std::lock_guard<std::mutex> lock(mutex_);
    Player* player = Find(id);
    if (!player) return;
    player->state = state;
    // Stopping keeps the queue: the head buffer is played again from its first frame at the next
    // start. Pausing leaves the position alone.
    if (state == PLAYSTATE_STOPPED) {
        player->consumedFrames = 0;
        player->frameIndex = 0;
        player->fraction = 0;
    }
}

uint64_t Mixer::GetPosition(PlayerId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Player* player = Find(id);
    if (!player) return 0;
    return player->consumedFrames + (player->count > 0 ? player->frameIndex : 0);
}

void Mixer::SetLevel(PlayerId id, int millibels) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Player* player = Find(id)) {
        player->millibels = millibels;
        UpdateGains(*player);
    }
}

void Mixer::SetStereoPosition(PlayerId id, int permille) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Player* player = Find(id)) {
        player->stereoPermille = permille;
        UpdateGains(*player);
    }
}

void Mixer::SetPlaybackRate(PlayerId id, int permille) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (Player* player = Find(id)) {
        // A negative value would become a huge rate in UpdateStep's unsigned arithmetic, so the
        // minimum is 1.
        player->ratePermille = std::max(1, permille);
        UpdateStep(*player);
    }
}

// Runs under Render's lock. Each pass of the loop makes one output frame, then moves the read
// position by one step; it ends early when the queue runs dry, leaving the rest of the accumulator
// as it was.
void Mixer::MixPlayer(Player& player, float* accumulator, unsigned frames) {
    const unsigned channels = player.channels;
    const unsigned ringSize = static_cast<unsigned>(player.ring.size());
    // A silent player skips reading samples but still advances, so its position and its buffer
    // callbacks go on as if it were heard.
    const bool audible = player.gainLeft != 0.0f || player.gainRight != 0.0f;
    constexpr float kFractionScale = 1.0f / 4294967296.0f;

    for (unsigned i = 0; i < frames && player.count > 0; ++i) {
        if (audible) {
            const Player::Buffer& buffer = player.ring[player.head];
            const int16_t* current = buffer.samples + static_cast<size_t>(player.frameIndex) * channels;
            // Interpolate towards the next frame even when it starts the next buffer, so that a
            // stream cut into buffers sounds the same as one piece.
            const int16_t* next = current;
            if (player.frameIndex + 1 < buffer.frames) {
                next = current + channels;
            } else if (player.count > 1) {
                // With nothing queued behind the last frame, `next` stays equal to `current` and
                // the sample is held.
                next = player.ring[(player.head + 1) % ringSize].samples;
            }
            // Half way, with samples 100 and 200, t is 0.5 and the value is 150.
            const float t = static_cast<float>(player.fraction) * kFractionScale;
            float* out = accumulator + static_cast<size_t>(i) * 2;
            if (channels == 1) {
                const float value = current[0] + (next[0] - current[0]) * t;
                out[0] += value * player.gainLeft;
                out[1] += value * player.gainRight;
            } else {
                out[0] += (current[0] + (next[0] - current[0]) * t) * player.gainLeft;
                out[1] += (current[1] + (next[1] - current[1]) * t) * player.gainRight;
            }
        }

        // The sum carries whole frames into the upper 32 bits: a fraction of 0.75 plus a step of
        // 1.5 moves two frames on and leaves 0.25.
        const uint64_t position = static_cast<uint64_t>(player.fraction) + player.step;
        player.fraction = static_cast<uint32_t>(position);
        player.frameIndex += static_cast<unsigned>(position >> 32);
        // A loop, since one large step can pass several short buffers. The overshoot carries over:
        // index 101 in a buffer of 100 frames continues at frame 1 of the next.
        while (player.count > 0 && player.frameIndex >= player.ring[player.head].frames) {
            const Player::Buffer& done = player.ring[player.head];
            player.frameIndex -= done.frames;
            player.consumedFrames += done.frames;
            player.ring[player.head] = {};
            player.head = (player.head + 1) % ringSize;
            player.count -= 1;
            completions_.push_back({player.id, player.listener});
        }
        if (player.count == 0) {
            // Ran dry: what the step overshot belongs to no buffer.
            player.frameIndex = 0;
            player.fraction = 0;
        }
    }
}

void Mixer::Render(int16_t* out, unsigned frames) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const size_t samples = static_cast<size_t>(frames) * 2;
        if (accumulator_.size() < samples) accumulator_.resize(samples);
        std::fill(accumulator_.begin(), accumulator_.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
        // A Render completes at most every queued buffer once; both lists belong to the audio
        // thread, so they grow here, and only when players were added.
        if (completions_.capacity() < completionCapacity_) completions_.reserve(completionCapacity_);
        if (delivering_.capacity() < completionCapacity_) delivering_.reserve(completionCapacity_);
        for (const std::unique_ptr<Player>& player : players_) {
            // Stopped and paused players are passed over and keep their queued buffers.
            if (player->state == PLAYSTATE_PLAYING && player->count > 0) {
                MixPlayer(*player, accumulator_.data(), frames);
            }
        }
        for (size_t i = 0; i < samples; ++i) {
            const long value = std::lrint(accumulator_[i]);
            // Several loud players can add up beyond 16 bits; a sum of 40000 becomes 32767 instead
            // of wrapping to a negative sample.
            out[i] = static_cast<int16_t>(std::clamp<long>(value, -32768, 32767));
        }
        if (completions_.empty()) return;
        // The list was emptied at the end of the previous delivery, so the swap hands completions_
        // an empty vector and both keep their reserved memory.
        delivering_.swap(completions_);
    }

    std::lock_guard<std::mutex> callbackLock(callbackMutex_);
    for (const Completion& completion : delivering_) {
        bool alive;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Looked up anew for each completion, as another thread may destroy a player between
            // callbacks. Once found, its listener stays valid through the call, because
            // DestroyPlayer cannot return before callbackMutex_ is free.
            alive = Find(completion.id) != nullptr;
        }
        if (alive && completion.listener) completion.listener->OnBufferDone();
    }
    delivering_.clear();
}

}  // namespace rinto::Audio
