// Counts the plays of one interface sound: an audio engine on the null device and a system bank
// that holds only that sound, so each play of it, and of nothing else, is one voice more. Nothing
// is mixed, so no voice ends while the probe lives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SysSeWriter.h"
#include "host/audio/NullAudioDevice.h"
#include "sound/Audio.h"
#include "sound/SystemSound.h"

namespace rinto::test {

class SystemSoundProbe {
public:
    explicit SystemSoundProbe(const char* name) {
        EXPECT_TRUE(Audio::Initialize(std::make_unique<host::NullAudioDevice>()));
        tool::SysSeWriter::Sound sound;
        sound.name = name;
        sound.channels = 1;
        sound.rate = 48000;
        sound.samples.assign(4800, 1000);
        std::vector<uint8_t> bank;
        std::string error;
        EXPECT_TRUE(tool::SysSeWriter::Build({sound}, &bank, &error)) << error;
        g_sysSound = std::make_unique<SystemSound>(bank.data(), static_cast<unsigned>(bank.size()));
    }
    ~SystemSoundProbe() {
        g_sysSound.reset();
        Audio::Finalize();
    }
    SystemSoundProbe(const SystemSoundProbe&) = delete;
    SystemSoundProbe& operator=(const SystemSoundProbe&) = delete;

    size_t Plays() const { return g_sysSound->GetPlayingCount(); }
};

}  // namespace rinto::test
