/*
 * Feeds known 16-bit buffers to Audio::Mixer and checks its interleaved stereo output and its play
 * positions. A test creates a player, queues buffers, sets it playing and calls Render, which does
 * the mixing and reports finished buffers to the listener. Nothing here runs on a clock, so the
 * number of frames rendered decides exactly how far each player has moved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/AudioMixer.h"

namespace rinto::test {
namespace {

using Audio::Mixer;

class CountingListener : public Mixer::Listener {
public:
    void OnBufferDone() override { done += 1; }
    int done = 0;
};

struct MixerFixture {
    explicit MixerFixture(unsigned outputRate) : mixer(outputRate) {}
    std::vector<int16_t> Render(unsigned frames) {
        std::vector<int16_t> out(frames * 2);
        mixer.Render(out.data(), frames);
        return out;
    }
    Mixer mixer;
};

// A player moves playerRate / 48000 * permille / 1000 source frames per output frame. At 24000 Hz
// and 500 the step is 0.25, so 480 frames last 1920 output frames. At 44100 Hz they last 522.4,
// and the buffer is finished with frame 523.
TEST(AudioMixerTest, ResamplesToTheOutputRateAndPitchChangesTheStep) {
    struct Case {
        unsigned playerRate;
        int ratePermille;
        unsigned outputFrames;  // to consume 480 frames
    } cases[] = {{48000, 1000, 480}, {24000, 1000, 960}, {96000, 1000, 240},
                 {48000, 2000, 240}, {24000, 500, 1920}, {44100, 1000, 523}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.playerRate << " Hz at " << c.ratePermille);
        MixerFixture fixture(48000);
        CountingListener listener;
        const Mixer::PlayerId id = fixture.mixer.CreatePlayer(1, c.playerRate, 8, &listener);
        ASSERT_NE(id, 0u);
        fixture.mixer.SetPlaybackRate(id, c.ratePermille);
        const std::vector<int16_t> samples(480, 1000);
        ASSERT_TRUE(fixture.mixer.Enqueue(id, samples.data(), 480));
        fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_PLAYING);
        // Stops one frame short to show that the buffer is not reported early; the next single
        // frame must finish it.
        fixture.Render(c.outputFrames - 1);
        EXPECT_EQ(listener.done, 0);
        fixture.Render(1);
        EXPECT_EQ(listener.done, 1);
        // The position counts source frames, so it is 480 whatever the output rate.
        EXPECT_EQ(fixture.mixer.GetPosition(id), 480u);
    }
}

TEST(AudioMixerTest, InterpolatesAcrossBufferBoundaries) {
    MixerFixture fixture(48000);
    const Mixer::PlayerId id = fixture.mixer.CreatePlayer(1, 24000, 8, nullptr);
    fixture.mixer.SetLevel(id, 0);
    fixture.mixer.SetStereoPosition(id, -1000);  // all of it on the left, at unity
    const int16_t first[] = {0, 1000};
    const int16_t second[] = {2000, 3000};
    ASSERT_TRUE(fixture.mixer.Enqueue(id, first, 2));
    ASSERT_TRUE(fixture.mixer.Enqueue(id, second, 2));
    fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_PLAYING);
    const std::vector<int16_t> out = fixture.Render(8);
    // The step is 0.5, so every other output is a midpoint. The 1500 lies between the last sample
    // of the first buffer and the first of the second. After 3000 there is nothing to blend
    // toward, so it is held.
    const int16_t expectedLeft[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i * 2], expectedLeft[i]) << i;
        EXPECT_EQ(out[i * 2 + 1], 0) << i;
    }
}

// A mono player's angle runs from 0 at -1000 to a quarter circle at 1000, with cosine for the left
// and sine for the right gain. The centre gives 0.707 on both sides, and 500 gives 3/8 of pi. A
// stereo player keeps the side it is moved toward at full gain and lowers only the other.
TEST(AudioMixerTest, PansMonoWithConstantPowerAndBalancesStereo) {
    struct Case {
        unsigned channels;
        int permille;
        float left, right;
    } cases[] = {
        {1, -1000, 1.0f, 0.0f},
        {1, 0, std::sqrt(0.5f), std::sqrt(0.5f)},
        {1, 1000, 0.0f, 1.0f},
        {1, 500, std::cos(3.0f * 3.14159265f / 8.0f), std::sin(3.0f * 3.14159265f / 8.0f)},
        {2, 0, 1.0f, 1.0f},
        {2, 1000, 0.0f, 1.0f},
        {2, -500, 1.0f, std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels at " << c.permille);
        MixerFixture fixture(48000);
        const Mixer::PlayerId id = fixture.mixer.CreatePlayer(c.channels, 48000, 8, nullptr);
        fixture.mixer.SetStereoPosition(id, c.permille);
        const std::vector<int16_t> samples(c.channels * 4, 10000);
        ASSERT_TRUE(fixture.mixer.Enqueue(id, samples.data(), 4));
        fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_PLAYING);
        const std::vector<int16_t> out = fixture.Render(1);
        // The tolerance of 1 allows for rounding of the scaled sample.
        EXPECT_NEAR(out[0], 10000 * c.left, 1.0);
        EXPECT_NEAR(out[1], 10000 * c.right, 1.0);
    }
}

TEST(AudioMixerTest, SumsPlayersAndClipsTo16Bits) {
    MixerFixture fixture(48000);
    const int16_t loud[] = {30000, -30000};
    const int16_t quiet[] = {1000, -1000};
    // Each player gets a single stereo frame. The left side sums to 30000 + 30000 + 1000 = 61000
    // and the right to -61000, both outside 16 bits, so they must stop at the limits instead of
    // wrapping.
    for (const int16_t* samples : {loud, loud, quiet}) {
        const Mixer::PlayerId id = fixture.mixer.CreatePlayer(2, 48000, 8, nullptr);
        ASSERT_TRUE(fixture.mixer.Enqueue(id, samples, 1));
        fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_PLAYING);
    }
    const std::vector<int16_t> out = fixture.Render(2);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    // The queues ran dry after the first frame, and a playing player without data adds silence.
    EXPECT_EQ(out[2], 0);
}

TEST(AudioMixerTest, OnlyPlayingPlayersConsumeAndStopRewinds) {
    MixerFixture fixture(48000);
    // The player has room for two queued buffers, so the third Enqueue is refused, as is one for
    // an id that was never created.
    const Mixer::PlayerId id = fixture.mixer.CreatePlayer(1, 48000, 2, nullptr);
    const std::vector<int16_t> samples(100, 1);
    ASSERT_TRUE(fixture.mixer.Enqueue(id, samples.data(), 100));
    ASSERT_TRUE(fixture.mixer.Enqueue(id, samples.data(), 100));
    EXPECT_FALSE(fixture.mixer.Enqueue(id, samples.data(), 100));
    EXPECT_FALSE(fixture.mixer.Enqueue(id + 1, samples.data(), 100));
    fixture.Render(10);
    EXPECT_EQ(fixture.mixer.GetPosition(id), 0u);
    fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_PLAYING);
    // 150 frames end halfway through the second buffer, so the position has to add up across
    // buffers.
    fixture.Render(150);
    fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_PAUSED);
    fixture.Render(10);
    EXPECT_EQ(fixture.mixer.GetPosition(id), 150u);
    fixture.mixer.SetPlayState(id, Mixer::PLAYSTATE_STOPPED);
    // Stopping returns the position to 0, where pausing kept it at 150.
    EXPECT_EQ(fixture.mixer.GetPosition(id), 0u);
    fixture.mixer.DestroyPlayer(id);
    // Asking for the position of a destroyed player is allowed and gives 0.
    EXPECT_EQ(fixture.mixer.GetPosition(id), 0u);
}

}  // namespace
}  // namespace rinto::test
