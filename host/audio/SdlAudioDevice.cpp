#include "host/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "host/Log.h"

namespace host {

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(unsigned preferredRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("Audio : SDL_InitSubSystem() failed.(%s)", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = static_cast<int>(preferredRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &SdlAudioDevice::Callback;
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    wanted.userdata = device.get();
    SDL_AudioSpec obtained;
    // Only the rate may differ: SDL converts format and channel count for us. The device opens
    // paused, so the callback cannot run before the fields below are set.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device->device_ == 0) {
        Log("Audio : SDL_OpenAudioDevice() failed.(%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->rate_ = static_cast<unsigned>(obtained.freq);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    Stop();
}

bool SdlAudioDevice::Start(Source* source) {
    if (device_ == 0) return false;
    SDL_LockAudioDevice(device_);
    source_ = source;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioDevice::Stop() {
    if (device_ == 0) return;
    // Returns once the callback has finished for good.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    source_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    const unsigned frames = static_cast<unsigned>(bytes) / 4;
    if (!self->source_) {
        std::memset(stream, 0, static_cast<size_t>(bytes));
        return;
    }
    self->source_->Render(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace host
