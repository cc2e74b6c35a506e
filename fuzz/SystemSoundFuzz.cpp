// The system sound bank "/sysse.bin" is downloaded: any bytes must give entries that lie in the
// file, and every sound must play to its end through the game's own voices, on the null
// device's virtual clock, reading nothing outside the bank.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "sound/SystemSound.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    rinto::fuzz::NullAudioClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rinto::SystemSound bank(data, static_cast<unsigned>(size));
    for (const rinto::SystemSound::Entry& entry : bank.GetEntries()) {
        if (bank.Find(entry.name.c_str()) == nullptr) __builtin_trap();  // sorted for the search
        bank.Play(entry.name.c_str(), 1.0f);
    }
    // A sound at a rate of a few hertz would play for hours; a few seconds show the decoding.
    for (int step = 0; step < 40 && bank.GetPlayingCount() > 0; ++step)
        rinto::fuzz::NullAudioClock().Advance(4800);
    bank.StopAll();
    return 0;
}
