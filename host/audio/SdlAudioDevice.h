// The desktop's speaker: one SDL2 audio device, stereo 16-bit, pulling from the mixer on SDL's
// audio thread.
#pragma once

#include <cstdint>
#include <memory>

#include "sound/AudioDevice.h"

namespace host {

class SdlAudioDevice final : public rinto::Audio::Device {
public:
    // Opens the default device, asking for `preferredRate` and taking what it offers. Null, with
    // a log line naming the failing call, when there is none. Main thread.
    static std::unique_ptr<SdlAudioDevice> Open(unsigned preferredRate);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    unsigned GetRate() const override { return rate_; }
    bool Start(Source* source) override;
    void Stop() override;

private:
    SdlAudioDevice() = default;
    // SDL's audio thread, with the device lock held.
    static void Callback(void* user, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    unsigned rate_ = 0;
    Source* source_ = nullptr;  // under SDL's device lock
};

}  // namespace host
