/*
 * Runs an audio device without the speaker, where AdvanceFrames takes the place of the sound
 * card's clock. The test opens the device, starts it with a source that counts sample frames,
 * advances by whole and partial picture frames, and stops it. The WAV file is measured once the
 * device is gone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "host/AudioOutput.h"
#include "support/TempDir.h"

namespace host {
namespace {

// Counts what the device asks for.
struct CountingSource : rinto::Audio::Device::Source {
    void Render(int16_t* out, unsigned frames) override {
        // A sample frame holds two channels, so twice as many values are written as frames are
        // counted.
        for (unsigned i = 0; i < frames * 2; ++i) out[i] = 1000;
        rendered += frames;
    }
    unsigned long rendered = 0;
};

TEST(AudioOutputTest, WithoutTheSpeakerTheFramesAdvanceTheClockAndFillTheWavFile) {
    const rinto::test::TempDir temp("rinto-audio-output");
    const std::string wav = (temp / "mix.wav").string();
    EXPECT_FALSE(AudioOutput::OnFrameClock());
    CountingSource source;
    {
        std::unique_ptr<rinto::Audio::Device> device = AudioOutput::Open(false, wav);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetRate(), 48000u);
        EXPECT_TRUE(AudioOutput::OnFrameClock());
        AudioOutput::AdvanceFrames(1);
        EXPECT_EQ(source.rendered, 0u) << "nothing before the device starts";
        ASSERT_TRUE(device->Start(&source));
        AudioOutput::AdvanceFrames(1);
        // One picture frame is 1/60 s, and 48000 / 60 = 800.
        EXPECT_EQ(source.rendered, 800u);
        // Parts of a sample frame are carried, not lost: 1/64 of a frame is 12.5 sample frames.
        AudioOutput::AdvanceFrames(1.0f / 64);
        EXPECT_EQ(source.rendered, 812u);
        AudioOutput::AdvanceFrames(1.0f / 64);
        // 12.5 plus the 0.5 carried over makes 13, and 812 + 13 = 825.
        EXPECT_EQ(source.rendered, 825u);
        device->Stop();
        AudioOutput::AdvanceFrames(1);
        EXPECT_EQ(source.rendered, 825u) << "nothing after the device stopped";
    }
    EXPECT_FALSE(AudioOutput::OnFrameClock()) << "the clock goes with its device";
    // Advancing with no device open must do nothing.
    AudioOutput::AdvanceFrames(1);

    FILE* file = std::fopen(wav.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    // A 44-byte header, then 825 frames of two 16-bit samples, 4 bytes each.
    EXPECT_EQ(std::ftell(file), 44 + 825 * 4);
    std::fclose(file);
}

}  // namespace
}  // namespace host
