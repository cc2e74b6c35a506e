/*
 * Drives StreamSound against the null audio device and compares the mix with the decoder's own
 * reading of the same file, sample by sample where volume and rate leave the samples unchanged. A
 * stream decodes ahead on its own while the test moves the device clock, so Play waits for the
 * decoder before each stretch. Loop counts, time, mouth level and the playing state are therefore
 * checked against what has been heard, not what has been decoded. Generated sweeps make a wrong
 * file position show up as a mismatch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "sound/AudioTestSupport.h"
#include "sound/OggFixture.h"
#include "sound/StreamSound.h"
#include "storage/MemoryInputStream.h"

namespace rinto::test {
namespace {

// Bounds waits on the decoder; reaching it means failure, and no expected value depends on it.
constexpr auto kTimeout = std::chrono::seconds(20);

class StreamSoundTest : public NullAudioTest {
protected:
    // Plays `frames` frames of the clock, never further than the decoder is ahead, and returns the
    // left... every channel of the mix, interleaved stereo.
    std::vector<int16_t> Play(StreamSound& sound, size_t frames) {
        std::vector<int16_t> mixed;
        // Long stretches are cut into steps of at most 4000 frames with a wait before each, since
        // a single large step could overtake the decoder and put gaps in the mix. For example,
        // 69999 frames become 17 steps of 4000 and one of 1999.
        while (frames > 0) {
            EXPECT_TRUE(sound.WaitUntilBuffered(kTimeout));
            const unsigned step = static_cast<unsigned>(std::min<size_t>(frames, 4000));
            device_->Advance(step, &mixed);
            frames -= step;
        }
        return mixed;
    }

    // Compares `frames` heard frames from `heardFrom` with the decoded file from `fileFrom`.
    static void ExpectHeard(const std::vector<int16_t>& heard, size_t heardFrom, const OggFixture& file,
                            size_t fileFrom, size_t frames) {
        // Both ranges are checked first, so a short mix fails here instead of being read past its
        // end. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_LE((heardFrom + frames) * 2, heard.size());
        ASSERT_LE((fileFrom + frames) * file.channels, file.decoded.size());
        for (size_t i = 0; i < frames; ++i) {
            for (unsigned c = 0; c < 2; ++c) {
                // A mono file is expected unchanged on both sides, so channel 0 serves for each.
                const int16_t expected =
                    file.decoded[(fileFrom + i) * file.channels + (file.channels == 2 ? c : 0)];
                // Stops at the first difference, as one shifted frame would otherwise report
                // thousands.
                if (heard[(heardFrom + i) * 2 + c] != expected) {
                    FAIL() << "heard frame " << heardFrom + i << " channel " << c << " is "
                           << heard[(heardFrom + i) * 2 + c] << ", file frame " << fileFrom + i << " is "
                           << expected;
                }
            }
        }
    }

    // Checks from frame `from` to the end of the mix. A mix that ends before `from` passes, so the
    // caller has to play beyond it.
    static void ExpectSilent(const std::vector<int16_t>& heard, size_t from) {
        for (size_t i = from * 2; i < heard.size(); ++i) {
            if (heard[i] != 0) FAIL() << "sample " << i / 2 << " is not silent";
        }
    }
};

// Stereo at the device's rate, so that what is heard is the decoded samples themselves.
TEST_F(StreamSoundTest, LoopPlaysItsSeamSampleExactAndCountsPassesAsTheyAreHeard) {
    // The loop runs from frame 20000 to 70000, so the last 26000 frames of the file must not be
    // heard. Three passes give 70000 + 50000 + 50000 = 170000 frames.
    const OggFixture file =
        MakeOgg(Sweep(96000, 2, kRate), 2, kRate, {"LOOPSTART=20000", "LOOPLENGTH=50000"});
    StreamSound sound(file.Stream(), 3);
    sound.Start();

    // Stops one frame short of the seam, to pin the count to the exact frame on which it changes.
    std::vector<int16_t> heard = Play(sound, 69999);
    EXPECT_EQ(sound.GetCurrentLoops(), 0);  // decoded past the seam, not heard yet
    // The totals heard are 70000, 119999, 120000 and 170000 frames: a pass counts once its last
    // frame is out, and not a frame earlier.
    for (const auto& [frames, loops] : {std::pair{1, 1}, {49999, 1}, {1, 2}, {50000, 3}}) {
        const std::vector<int16_t> more = Play(sound, frames);
        heard.insert(heard.end(), more.begin(), more.end());
        EXPECT_EQ(sound.GetCurrentLoops(), loops) << "after " << heard.size() / 2 << " frames";
    }
    EXPECT_FALSE(sound.IsPlaying());
    const std::vector<int16_t> after = Play(sound, 1000);
    heard.insert(heard.end(), after.begin(), after.end());

    ExpectHeard(heard, 0, file, 0, 70000);
    ExpectHeard(heard, 70000, file, 20000, 50000);
    ExpectHeard(heard, 120000, file, 20000, 50000);
    ExpectSilent(heard, 170000);
    // Time counts frames heard, across loops, and stops with the sound: 170000 frames are 3541 ms,
    // without the 1000 silent frames played after them.
    EXPECT_EQ(sound.GetCurrentTime(), 170000u * 1000 / kRate);
}

TEST_F(StreamSoundTest, LoopRangeDefaultsToTheWholeFile) {
    struct Case {
        std::vector<std::string> comments;
        size_t repeatFrom;  // where the second and later passes begin
    } cases[] = {
        {{}, 0},
        {{"LOOPSTART=30000"}, 30000},
        {{"TITLE=x", "LOOPSTART=30000xyz", "LOOPSTART=10"}, 30000},  // the first one counts, digits only
        {{"LOOPSTART=30000", "LOOPLENGTH=999999"}, 30000},           // the end of the file ends the pass
        // Loops that hold nothing would spin the decoder: the whole file loops instead.
        {{"LOOPSTART=30000", "LOOPLENGTH=0"}, 30000},
        {{"LOOPSTART=90000"}, 0},
        {{"LOOPSTART=", "LOOPLENGTH="}, 0},
    };
    // The first pass starts at frame 0 whatever the tags say; they move only the start of the
    // repeats. With LOOPSTART=30000 a repeat is 30000 frames long, so 60000 + 3 * 30000 = 150000
    // frames are played. A start of 90000 lies beyond the 60000 frames and is ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.comments));
        const OggFixture file = MakeOgg(Sweep(60000, 2, kRate), 2, kRate, c.comments);
        StreamSound sound(file.Stream(), 0u);
        sound.Start();
        const size_t loop = 60000 - c.repeatFrom;
        const std::vector<int16_t> heard = Play(sound, 60000 + loop * 3);
        ExpectHeard(heard, 0, file, 0, 60000);
        for (int pass = 0; pass < 3; ++pass)
            ExpectHeard(heard, 60000 + loop * pass, file, c.repeatFrom, loop);
        // Zero loops means endless: the first pass and three repeats are complete, and the sound
        // still plays.
        EXPECT_EQ(sound.GetCurrentLoops(), 4);
        EXPECT_TRUE(sound.IsPlaying());
    }
}

TEST_F(StreamSoundTest, SinglePassStopsPlayingWhenTheLastBufferIsHeard) {
    const OggFixture file = MakeOgg(Sweep(30000, 1, kRate), 1, kRate);
    StreamSound sound(file.Stream(), 1u);
    sound.Start();
    const std::vector<int16_t> heard = Play(sound, 29999);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_EQ(sound.GetCurrentLoops(), 0);
    Play(sound, 1);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.GetCurrentLoops(), 1);
    // 30000 frames at 48000 Hz are 625 ms.
    EXPECT_EQ(sound.GetCurrentTime(), 625u);
}

TEST_F(StreamSoundTest, RangeModePlaysExactlyItsRangeOnce) {
    // The loop tags must have no effect in range mode. The third case shows it, since it plays
    // through frame 3000, where the loop would jump back.
    const OggFixture file = MakeOgg(Sweep(96000, 2, kRate), 2, kRate, {"LOOPSTART=1000", "LOOPLENGTH=2000"});
    struct Case {
        float start, length;
        size_t fromFrame, frames;
    } cases[] = {
        {1.5f, std::numeric_limits<float>::infinity(), 72000, 24000},
        {0.5f, 0.25f, 24000, 12000},
        {0.0f, 1.2f, 0, 57600},
    };
    // Start and length are in seconds: 1.5 s is frame 72000, and an infinite length runs to the
    // end of the file, 24000 frames later. The 30000 extra frames must be silent.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " s for " << c.length << " s");
        StreamSound sound(file.Stream(), c.start, c.length);
        sound.Start();
        const std::vector<int16_t> heard = Play(sound, c.frames + 30000);
        ExpectHeard(heard, 0, file, c.fromFrame, c.frames);
        ExpectSilent(heard, c.frames);
        EXPECT_FALSE(sound.IsPlaying());
        // A finished range does not count as a pass.
        EXPECT_EQ(sound.GetCurrentLoops(), 0);
    }
}

TEST_F(StreamSoundTest, StartBeforeTheVoiceExistsIsRemembered) {
    const OggFixture file = MakeOgg(Sweep(48000, 2, kRate), 2, kRate);
    {
        StreamSound waiting(file.Stream(), 1u);
        // A stream that is ready but not started stays silent and its time stands still, so the
        // later Start must begin at frame 0.
        ASSERT_TRUE(waiting.WaitUntilBuffered(kTimeout));
        EXPECT_FALSE(waiting.IsPreparing());
        EXPECT_FALSE(waiting.IsPlaying());
        ExpectSilent(Play(waiting, 4800), 0);
        EXPECT_EQ(waiting.GetCurrentTime(), 0u);
        waiting.Start();
        EXPECT_TRUE(waiting.IsPlaying());
        ExpectHeard(Play(waiting, 4800), 0, file, 0, 4800);
    }
    // Here volume and Start are set right after construction, while the stream may still be
    // opening. Silence shows that the volume was kept, and 100 ms for 4800 frames that the start
    // was.
    StreamSound early(file.Stream(), 1u);
    early.SetVolume(0.0f);
    early.Start();
    ExpectSilent(Play(early, 4800), 0);
    EXPECT_EQ(early.GetCurrentTime(), 100u);
}

TEST_F(StreamSoundTest, UnplayableStreamsFailQuietly) {
    const std::vector<uint8_t> garbage(5000, 0x4f);
    const OggFixture file = MakeOgg(Sweep(4800, 2, kRate), 2, kRate);
    const std::vector<uint8_t> truncated(file.bytes.begin(), file.bytes.begin() + 100);
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{"garbage", &garbage}, {"cut inside the headers", &truncated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamSound sound(
            std::make_unique<MemoryInputStream>(c.bytes->data(), static_cast<uint32_t>(c.bytes->size())), 0u);
        sound.Start();
        // A stream that cannot be opened counts as buffered, so code that waits for it goes on at
        // once instead of running into the timeout.
        ASSERT_TRUE(sound.WaitUntilBuffered(kTimeout));
        EXPECT_FALSE(sound.IsPreparing());
        EXPECT_FALSE(sound.IsPlaying());
        EXPECT_EQ(sound.GetCurrentTime(), 0u);
        EXPECT_EQ(sound.GetCurrentMouth(), 0);
    }
    {
        SCOPED_TRACE("no stream");
        StreamSound sound(nullptr, 0u);
        ASSERT_TRUE(sound.WaitUntilBuffered(kTimeout));
        EXPECT_FALSE(sound.IsPlaying());
    }
    {
        SCOPED_TRACE("no audio engine");
        // This takes the engine away for the rest of the test, so the case has to stay last.
        Audio::Finalize();
        StreamSound sound(file.Stream(), 0u);
        sound.Start();
        ASSERT_TRUE(sound.WaitUntilBuffered(kTimeout));
        EXPECT_FALSE(sound.IsPreparing());
        EXPECT_FALSE(sound.IsPlaying());
    }
}

TEST_F(StreamSoundTest, VolumeAndPanAreClampedAndReachTheVoice) {
    // A constant signal lets samples from different moments be compared directly.
    const OggFixture file = MakeOgg(std::vector<float>(48000, 0.5f), 1, kRate);
    StreamSound sound(file.Stream(), 1u);
    sound.SetVolume(3.0f);
    sound.SetPanpot(-4.0f);
    EXPECT_EQ(sound.GetVolume(), 1.0f);
    EXPECT_EQ(sound.GetPanpot(), -1.0f);
    sound.Start();
    const std::vector<int16_t> left = Play(sound, 24000);
    EXPECT_GT(left[20000 * 2], 10000);
    EXPECT_EQ(left[20000 * 2 + 1], 0);
    sound.SetPanpot(1.0f);
    sound.SetVolume(0.5f);
    // The new pan and volume must hold from the first frame mixed after the calls, without a ramp.
    const std::vector<int16_t> right = Play(sound, 100);
    EXPECT_EQ(right[0], 0);
    EXPECT_NEAR(right[1], left[20000 * 2] / 2, 200);
}

// Levels per 50 ms window of a mono voice: loud, then half-loud, then silent.
TEST_F(StreamSoundTest, MouthFollowsTheLoudnessOfWhatIsHeard) {
    constexpr unsigned kWindow = kRate / 20;
    const float amplitudes[] = {0.7f,  0.7f,  0.7f,  0.7f, 0.7f, 0.7f, 0.25f, 0.25f, 0.25f,
                                0.25f, 0.25f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.0f};
    // A level is not a function of its window's loudness alone: windows 0 and 1 are equally loud
    // but expect 1 and 2. Changing an amplitude can therefore alter later levels too.
    const int levels[] = {1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    std::vector<float> samples;
    for (float amplitude : amplitudes) {
        for (unsigned i = 0; i < kWindow; ++i) {
            // 480 Hz: whole cycles per window, so each step in loudness falls on a zero crossing.
            samples.push_back(amplitude * static_cast<float>(std::sin(2.0 * M_PI * 480.0 * i / kRate)));
        }
    }
    const OggFixture file = MakeOgg(samples, 1, kRate);
    // The levels above assume the codec kept each window's peak well inside its band.
    for (size_t w = 0; w < std::size(amplitudes); ++w) {
        int peak = 0;
        for (unsigned i = 0; i < kWindow; ++i)
            peak = std::max(peak, std::abs(int{file.decoded[w * kWindow + i]}));
        ASSERT_NEAR(peak / 32768.0, amplitudes[w], 0.05) << "window " << w;
    }
    StreamSound sound(file.Stream(), 1u);
    sound.Start();
    // Once the decoder has fed the voice, the mouth shows the window being heard, the first.
    ASSERT_TRUE(sound.WaitUntilBuffered(kTimeout));
    EXPECT_EQ(sound.GetCurrentMouth(), levels[0]);
    // Half a window of offset puts the readings mid-window, at frames 1200, 3600 and so on, away
    // from the steps in loudness.
    Play(sound, kWindow / 2);
    for (size_t w = 0; w < std::size(levels); ++w) {
        EXPECT_EQ(sound.GetCurrentMouth(), levels[w]) << "window " << w;
        Play(sound, kWindow);
    }
}

// The owner's thread destroys streams at any moment while the audio thread runs.
TEST_F(StreamSoundTest, DestroyingWhilePlayingIsSafe) {
    const OggFixture file = MakeOgg(Sweep(48000, 2, kRate), 2, kRate);
    std::atomic<bool> running{true};
    // This thread is the only one that moves the clock here, so the loop below does not use Play.
    // The test checks no values: it passes if it neither crashes nor hangs.
    std::thread audio([&] {
        while (running) {
            device_->Advance(480);
            std::this_thread::yield();  // a device waits for its next period; spinning would starve the
                                        // others
        }
    });
    for (int i = 0; i < 20; ++i) {
        StreamSound sound(file.Stream(), 0u);
        sound.Start();
        // Half of them once playing, half while still opening.
        while (i % 2 && sound.IsPreparing()) std::this_thread::yield();
        (void)sound.IsPlaying();
        (void)sound.GetCurrentLoops();
        (void)sound.GetCurrentMouth();
    }
    // The thread must be joined before it and the device go away, since destroying a joinable
    // std::thread ends the program. An ASSERT that returned early from the loop above would do
    // just that.
    running = false;
    audio.join();
}

}  // namespace
}  // namespace rinto::test
