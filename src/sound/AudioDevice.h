// The output device the mixer plays into. The desktop backends live in host/audio/: one on an
// SDL2 audio device, and a null one driven by a virtual clock for tests and headless runs.
// Header only, so that host/ can implement it without linking the runtime.
#pragma once

#include <cstdint>

namespace rinto::Audio {

class Device {
public:
    // What the device pulls its sound from.
    class Source {
    public:
        virtual ~Source() = default;
        // Called on the device's audio thread (for a virtual clock: the thread that advances it),
        // never on two threads at once. Fills `frames` interleaved stereo 16-bit frames at the
        // device's rate; must not block for long, or the device starves.
        virtual void Render(int16_t* out, unsigned frames) = 0;
    };

    virtual ~Device() = default;
    // Frames per second, fixed once the device exists.
    virtual unsigned GetRate() const = 0;
    // Starts pulling from `source`, which must outlive Stop(). False when the device cannot run.
    virtual bool Start(Source* source) = 0;
    // No Render call is running or will start once this returns.
    virtual void Stop() = 0;
};

}  // namespace rinto::Audio
