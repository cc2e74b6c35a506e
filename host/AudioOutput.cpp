/*
 * Picks the device a run plays on and lets the frame clock drive the mix when there is no speaker.
 * Open returns a FrameClockDevice that puts itself in g_frameClock; OnFrameClock and AdvanceFrames
 * reach it through that pointer, while its owner alone decides how long it lives.
 */
#include "host/AudioOutput.h"

#include "host/Engine.h"
#include "host/Log.h"
#include "host/audio/NullAudioDevice.h"
#include "host/audio/SdlAudioDevice.h"

namespace host {
namespace {

// The null device, reachable for the frame clock for exactly as long as the audio engine keeps
// it.
class FrameClockDevice;
FrameClockDevice* g_frameClock = nullptr;

class FrameClockDevice final : public rinto::Audio::Device {
public:
    explicit FrameClockDevice(const NullAudioDevice::Options& options) : device_(options) {
        g_frameClock = this;
    }
    ~FrameClockDevice() override {
        // A device that dies after a newer one was made leaves the newer one registered.
        if (g_frameClock == this) g_frameClock = nullptr;
    }
    FrameClockDevice(const FrameClockDevice&) = delete;
    FrameClockDevice& operator=(const FrameClockDevice&) = delete;

    unsigned GetRate() const override { return device_.GetRate(); }
    bool Start(Source* source) override { return device_.Start(source); }
    void Stop() override { device_.Stop(); }

    void Advance(float frames) {
        // At a rate of 48000 one frame is 800 samples. 1.001 frames give 800.8: 800 are mixed now
        // and 0.8 waits in carried_.
        carried_ += static_cast<double>(frames) * device_.GetRate() / 60.0;
        const auto whole = static_cast<unsigned>(carried_);
        carried_ -= whole;
        if (whole > 0) device_.Advance(whole);
    }

private:
    NullAudioDevice device_;
    double carried_ = 0;
};

}  // namespace

std::unique_ptr<rinto::Audio::Device> AudioOutput::Open(bool speaker, const std::string& wavPath) {
    NullAudioDevice::Options options;
    options.rate = kPreferredRate;
    if (!speaker) {
        options.wavPath = wavPath;
        return std::make_unique<FrameClockDevice>(options);
    }
    if (std::unique_ptr<rinto::Audio::Device> device = SdlAudioDevice::Open(kPreferredRate)) return device;
    Log("Audio : %s", "no output device, playing on a silent clock.");
    // This device is no FrameClockDevice, so OnFrameClock stays false and AdvanceFrames does not
    // move it.
    options.realTime = true;
    return std::make_unique<NullAudioDevice>(options);
}

std::unique_ptr<rinto::Audio::Device> AudioOutput::OpenDefault() {
    const Engine* engine = Engine::Current();
    if (!engine) return Open(true, {});
    return Open(engine->Options().audio, engine->Options().audioWav);
}

bool AudioOutput::OnFrameClock() {
    return g_frameClock != nullptr;
}

void AudioOutput::AdvanceFrames(float frames) {
    // Negative amounts must stay out: the sum is cast to unsigned.
    if (g_frameClock && frames > 0) g_frameClock->Advance(frames);
}

}  // namespace host
