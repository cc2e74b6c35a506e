// Where the game's sound goes: the host picks the output device of a run and hands it to the
// audio engine (Audio::Initialize), which owns it from then on. GL thread only.
#pragma once

#include <memory>
#include <string>

#include "sound/AudioDevice.h"

namespace host {

class AudioOutput {
public:
    static constexpr unsigned kPreferredRate = 48000;

    // With `speaker`: the default SDL output device, or where there is none a silent clock that
    // runs in real time. Without: a device on the frame clock, which mixes only when
    // AdvanceFrames moves it, so that what a run plays is exact and repeatable; it also writes
    // the mix to `wavPath` when that is set.
    static std::unique_ptr<rinto::Audio::Device> Open(bool speaker, const std::string& wavPath);
    // As the running engine's options say (--no-audio, headless, --audio-wav); the speaker when
    // no engine runs.
    static std::unique_ptr<rinto::Audio::Device> OpenDefault();

    // True while a device on the frame clock is alive (until the audio engine deletes it).
    static bool OnFrameClock();
    // Mixes `frames` 1/60 s of sound on the frame clock, carrying what is less than one sample
    // frame over to the next call. Nothing without a device on the frame clock.
    static void AdvanceFrames(float frames);
};

}  // namespace host
