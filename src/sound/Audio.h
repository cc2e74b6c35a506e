// The audio engine's lifetime and the sample formats voices accept. The application frame
// initialises it at start-up, pauses it in the background and finalises it at shut-down; all of
// these run on the main thread.
#pragma once

#include <memory>

namespace rinto::Audio {

class Device;

enum PCMTYPE {
    PCMTYPE_U8 = 0,
    PCMTYPE_S16 = 1,
    PCMTYPE_FLOAT = 2,
};

// Bytes per sample of `type`; 0 for a value that is no PCMTYPE.
unsigned BytesPerSample(PCMTYPE type);

// Plays into `device`, which the host chose (the speaker, or a silent clock; tests pass a
// host::NullAudioDevice and advance its clock themselves). False, with the device discarded, when
// it is null or cannot start; voices cannot be created then and the game is silent.
bool Initialize(std::unique_ptr<Device> device);
// Stops the device. Voices still alive go quiet and stay safe to use and delete.
void Finalize();
// Pauses or resumes every voice, including those created while paused.
void Pause(bool paused);
bool IsInitialized();

}  // namespace rinto::Audio
