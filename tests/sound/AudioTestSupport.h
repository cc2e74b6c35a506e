// An audio engine on the null device's virtual clock, for the sound tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/audio/NullAudioDevice.h"
#include "sound/Audio.h"
#include "sound/AudioVoice.h"

namespace rinto::test {

class NullAudioTest : public ::testing::Test {
public:
    static constexpr unsigned kRate = 48000;

protected:
    void SetUp() override {
        auto device = std::make_unique<host::NullAudioDevice>();
        device_ = device.get();
        ASSERT_TRUE(Audio::Initialize(std::move(device)));
    }
    void TearDown() override { Audio::Finalize(); }

    // Mixes `frames` frames and returns them, interleaved stereo.
    std::vector<int16_t> Advance(unsigned frames) {
        std::vector<int16_t> mixed;
        device_->Advance(frames, &mixed);
        return mixed;
    }

    host::NullAudioDevice* device_ = nullptr;
};

// Counts buffer ends.
class CountingDelegate : public Audio::Voice::Delegate {
public:
    void OnBufferEnd(Audio::Voice*) override { ends += 1; }
    std::atomic<int> ends{0};
};

}  // namespace rinto::test
