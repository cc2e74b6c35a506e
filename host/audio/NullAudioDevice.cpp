/*
 * Pulls stereo samples from a Source in small chunks, counts them and optionally copies them to a
 * WAV file or the caller. Advance drives this by hand; in real-time mode the RunClock thread does
 * instead. Both mix through RenderLocked with mutex_ held, while clockMutex_ guards only the stop
 * flag.
 */
#include "host/audio/NullAudioDevice.h"

#include <algorithm>
#include <chrono>

namespace host {
namespace {

// Buffer callbacks are delivered after each chunk, as a device delivers them after each period.
constexpr unsigned kChunkFrames = 256;
constexpr auto kClockPeriod = std::chrono::milliseconds(10);

}  // namespace

NullAudioDevice::NullAudioDevice() : NullAudioDevice(Options()) {}

NullAudioDevice::NullAudioDevice(Options options) : options_(std::move(options)) {
    chunk_.resize(kChunkFrames * 2);
}

NullAudioDevice::~NullAudioDevice() {
    Stop();
}

bool NullAudioDevice::Start(Source* source) {
    // Joins any earlier clock thread; assigning to a std::thread that is still joinable ends the
    // program.
    Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!options_.wavPath.empty() && !wav_.Open(options_.wavPath, 2, options_.rate)) return false;
    source_ = source;
    framesMixed_ = 0;
    if (options_.realTime) {
        clockStop_ = false;
        clock_ = std::thread(&NullAudioDevice::RunClock, this);
    }
    return true;
}

void NullAudioDevice::Stop() {
    if (clock_.joinable()) {
        {
            // Set under the lock so that the clock thread cannot miss it between testing the flag
            // and going to sleep.
            std::lock_guard<std::mutex> lock(clockMutex_);
            clockStop_ = true;
        }
        clockCondition_.notify_all();
        clock_.join();
    }
    // Taken only after the join: the clock thread needs this mutex to finish its last mix.
    std::lock_guard<std::mutex> lock(mutex_);
    source_ = nullptr;
    wav_.Close();
}

void NullAudioDevice::Advance(unsigned frames, std::vector<int16_t>* mixed) {
    if (options_.realTime) return;
    std::lock_guard<std::mutex> lock(mutex_);
    RenderLocked(frames, mixed);
}

// The caller holds mutex_. A request for 600 frames is rendered as 256, 256 and 88.
void NullAudioDevice::RenderLocked(unsigned frames, std::vector<int16_t>* mixed) {
    if (!source_) return;
    while (frames > 0) {
        const unsigned count = std::min(frames, kChunkFrames);
        source_->Render(chunk_.data(), count);
        if (mixed) mixed->insert(mixed->end(), chunk_.begin(), chunk_.begin() + count * 2);
        if (wav_.IsOpen()) wav_.Write(chunk_.data(), count);
        framesMixed_ += count;
        frames -= count;
    }
}

void NullAudioDevice::RunClock() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> clockLock(clockMutex_);
    while (!clockCondition_.wait_for(clockLock, kClockPeriod, [this] { return clockStop_; })) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Counted from the start, not per wake-up, so late wake-ups add no drift: at 48000 Hz, 10
        // ms gives 480 frames and 25 ms gives 1200 in total.
        const uint64_t target =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()) *
            options_.rate / 1000000;
        std::lock_guard<std::mutex> lock(mutex_);
        // The inner min keeps the unsigned subtraction from wrapping when mixing is already ahead.
        const uint64_t due = target - std::min(target, framesMixed_.load());
        // Mixes at most one second per wake-up; after a longer stall the rest stays due and
        // follows on later ones.
        RenderLocked(static_cast<unsigned>(std::min<uint64_t>(due, options_.rate)), nullptr);
    }
}

}  // namespace host
