// What several fuzz targets set up once, in LLVMFuzzerInitialize.
#pragma once

#include <memory>

#include "host/Log.h"
#include "host/audio/NullAudioDevice.h"
#include "sound/Audio.h"

namespace rinto::fuzz {

// The readers log a line for every fault they meet. In a fuzz run nearly every input is faulty,
// and at thousands of inputs a second the lines would cost more than the inputs and hide the
// fuzzer's own report, so the targets that drive logging readers drop them.
inline void SilenceLog() {
    host::SetLogSink([](const char*, void*) {}, nullptr);
}

// The audio engine on the null device's virtual clock, started on the first call; the target
// advances the clock itself so that a run does not depend on the wall clock. Traps when the
// engine does not start.
inline host::NullAudioDevice& NullAudioClock() {
    static host::NullAudioDevice* const clock = [] {
        auto device = std::make_unique<host::NullAudioDevice>();
        host::NullAudioDevice* started = device.get();
        if (!Audio::Initialize(std::move(device))) __builtin_trap();
        return started;
    }();
    return *clock;
}

}  // namespace rinto::fuzz
