// Music, effects and voices are downloaded Ogg files, played by StreamSound on its own decoding
// thread: any bytes must fail quietly or play, loop and end without reading outside the input,
// on the null device's virtual clock. The first byte chooses the mode; the rest is the file.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "FuzzSupport.h"
#include "sound/StreamSound.h"
#include "storage/MemoryInputStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rinto::fuzz::SilenceLog();
    rinto::fuzz::NullAudioClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > std::numeric_limits<uint32_t>::max()) return 0;
    const uint8_t mode = data[0];
    auto stream = std::make_unique<rinto::MemoryInputStream>(data + 1, static_cast<uint32_t>(size - 1));
    // Loop mode with one to four passes over the file's loop comments, or range mode from a
    // start within the first seconds to the end.
    std::unique_ptr<rinto::StreamSound> sound =
        mode & 0x80 ? std::make_unique<rinto::StreamSound>(std::move(stream), (mode & 0x0F) * 0.25f,
                                                           std::numeric_limits<float>::infinity())
                    : std::make_unique<rinto::StreamSound>(std::move(stream), 1u + (mode & 3));
    sound->Start();
    // Ten seconds at the most: a valid file may loop for longer than a run should wait.
    for (int step = 0; step < 100 && (sound->IsPreparing() || sound->IsPlaying()); ++step) {
        if (!sound->WaitUntilBuffered(std::chrono::seconds(10))) __builtin_trap();  // the decoder hangs
        rinto::fuzz::NullAudioClock().Advance(4800);
        sound->GetCurrentLoops();
        sound->GetCurrentMouth();
    }
    return 0;
}
