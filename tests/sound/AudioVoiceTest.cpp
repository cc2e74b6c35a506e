/*
 * Plays short known buffers through voices and compares what comes out of the mixer with what went
 * in. In the fixture tests the clock moves only when a test calls Advance, so played counts,
 * buffer ends and single samples can be checked exactly. Buffers go in through Enqueue, Start lets
 * them be heard, and Advance both returns the mix and causes the delegate's buffer-end calls.
 * Delegates are declared before their voices, so the voice is destroyed first and never outlives
 * the object it calls. The engine tests set up their own engine state, and the copy tests need no
 * engine at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/AudioOutput.h"
#include "host/audio/NullAudioDevice.h"
#include "sound/Audio.h"
#include "sound/AudioManager.h"
#include "sound/AudioTestSupport.h"
#include "sound/AudioVoice.h"
#include "sound/MixerVoice.h"

namespace rinto::test {
namespace {

using Audio::PCMTYPE_S16;

// Stereo frames whose left sample counts up from `first` and whose right one is its negation.
std::vector<int16_t> Ramp(unsigned frames, int first) {
    // Two samples per frame, left then right. Because neighbouring frames differ, a mixed sample
    // tells which frame of which buffer is being heard: Ramp(480, 1000) begins 1000, -1000, 1001,
    // -1001.
    std::vector<int16_t> samples(frames * 2);
    for (unsigned i = 0; i < frames; ++i) {
        samples[i * 2] = static_cast<int16_t>(first + static_cast<int>(i));
        samples[i * 2 + 1] = static_cast<int16_t>(-(first + static_cast<int>(i)));
    }
    return samples;
}

bool Enqueue(Audio::Voice& voice, const std::vector<int16_t>& samples) {
    // The size is in bytes, two per 16-bit sample: Ramp(480, 1) holds 960 samples and is passed as
    // 1920 bytes.
    return voice.EnqueueBuffer(samples.data(), static_cast<unsigned>(samples.size() * 2), PCMTYPE_S16);
}

// Takes ownership of the created voice. A refused format gives an empty pointer, so callers check
// the result before using it.
std::unique_ptr<Audio::Voice> MakeVoice(unsigned channels, unsigned rate,
                                        Audio::Voice::Delegate* delegate = nullptr) {
    return std::unique_ptr<Audio::Voice>(Audio::Voice::Create(channels, rate, delegate));
}

TEST(AudioEngineTest, NoVoicesWithoutAWorkingEngine) {
    // This test has no fixture, so it first makes sure that no engine is running.
    Audio::Finalize();
    EXPECT_EQ(Audio::Voice::Create(2, 48000, nullptr), nullptr);

    // A device that cannot start (its recording cannot be created) leaves no engine behind.
    host::NullAudioDevice::Options options;
    options.wavPath = "/nonexistent-folder/out.wav";
    EXPECT_FALSE(Audio::Initialize(std::make_unique<host::NullAudioDevice>(options)));
    EXPECT_FALSE(Audio::IsInitialized());
    EXPECT_EQ(Audio::Voice::Create(2, 48000, nullptr), nullptr);
}

// Without a sound card the engine runs on a silent real-time clock, and voices work as usual.
TEST(AudioEngineTest, RunsSilentWithoutAnOutputDevice) {
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because a later setenv may invalidate the string getenv returned. After
    // that, `previous` serves only to tell whether the variable was set.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_TRUE(Audio::Initialize(host::AudioOutput::Open(true, {})));
    auto voice = MakeVoice(2, 44100);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(Enqueue(*voice, Ramp(100, 0)));
    voice->Start();
    EXPECT_TRUE(voice->IsRunning());
    voice.reset();
    Audio::Finalize();
    if (previous) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        // An unset variable is not the same as an empty one, so it is removed instead of being
        // restored as "".
        unsetenv("SDL_AUDIODRIVER");
    }
}

using AudioVoiceTest = NullAudioTest;

TEST_F(AudioVoiceTest, RefusesFormatsTheMixerCannotPlay) {
    struct Case {
        unsigned channels, rate;
        bool created;
    } cases[] = {{1, 22050, true}, {2, 48000, true}, {0, 48000, false}, {3, 48000, false}, {2, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channels << " channels at " << c.rate);
        // One and two channels are accepted; zero and three channels are refused, and so is a rate
        // of zero.
        EXPECT_EQ(MakeVoice(c.channels, c.rate) != nullptr, c.created);
    }
}

TEST_F(AudioVoiceTest, VoiceThatRunsDryRestartsOnTheNextBufferAndKeepsCounting) {
    CountingDelegate delegate;
    auto voice = MakeVoice(2, kRate, &delegate);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(Enqueue(*voice, Ramp(480, 1)));
    voice->Start();
    EXPECT_TRUE(voice->IsPlaying());

    // The buffer ends after 480 of the 1024 frames. The other 544 are silence and must not count
    // as played, so the position stays at 480 frames, which is 480 / 48 = 10 ms. Running survives
    // the empty queue, while playing also needs something to play.
    Advance(1024);
    EXPECT_EQ(delegate.ends, 1);
    EXPECT_TRUE(voice->IsRunning());
    EXPECT_FALSE(voice->IsPlaying());
    EXPECT_EQ(voice->GetPlayedSamples(), 480u);
    EXPECT_EQ(voice->GetPlayedTime(), 10u);

    // No Start: the next buffer is heard at once.
    ASSERT_TRUE(Enqueue(*voice, Ramp(480, 1000)));
    EXPECT_TRUE(voice->IsPlaying());
    const std::vector<int16_t> mixed = Advance(240);
    EXPECT_EQ(mixed[0], 1000);
    EXPECT_EQ(mixed[1], -1000);
    // The count continues across the gap: 480 + 240 = 720 frames, or 15 ms.
    EXPECT_EQ(voice->GetPlayedSamples(), 720u);
    EXPECT_EQ(voice->GetPlayedTime(), 15u);
}

TEST_F(AudioVoiceTest, NinthBufferIsRefusedAndChangesNothing) {
    CountingDelegate delegate;
    auto voice = MakeVoice(2, kRate, &delegate);
    ASSERT_TRUE(voice);
    // Buffer i starts at i * 100, so together the eight form one ramp from 0 to 799 and each mixed
    // left sample equals its frame number. Had the refused buffer been queued, 5000 would be heard
    // at frame 800.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Enqueue(*voice, Ramp(100, i * 100))) << i;
    EXPECT_FALSE(Enqueue(*voice, Ramp(100, 5000)));
    voice->Start();

    // Exactly the eight buffers play, then silence.
    const std::vector<int16_t> mixed = Advance(1000);
    for (unsigned i = 0; i < 800; ++i) ASSERT_EQ(mixed[i * 2], static_cast<int16_t>(i)) << i;
    for (unsigned i = 800; i < 1000; ++i) ASSERT_EQ(mixed[i * 2], 0) << i;
    EXPECT_EQ(delegate.ends, 8);
    EXPECT_EQ(voice->GetPlayedSamples(), 800u);

    // Room again once one has played.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Enqueue(*voice, Ramp(100, 0)));
    // The voice is still started and its queue is full again. One hundred frames play exactly one
    // buffer, which frees one place.
    Advance(100);
    EXPECT_TRUE(Enqueue(*voice, Ramp(100, 0)));
}

TEST_F(AudioVoiceTest, StopKeepsTheQueueAndStartResumesWhereItWas) {
    auto voice = MakeVoice(2, kRate);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(Enqueue(*voice, Ramp(1000, 0)));
    voice->Start();
    Advance(300);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());
    // A stopped voice mixes as silence and its position stands still. Frames 0 to 299 were heard
    // before the stop, so the first sample after the second Start must be 300.
    const std::vector<int16_t> silent = Advance(300);
    EXPECT_EQ(silent[0], 0);
    EXPECT_EQ(voice->GetPlayedSamples(), 300u);
    voice->Start();
    const std::vector<int16_t> resumed = Advance(10);
    EXPECT_EQ(resumed[0], 300);
    EXPECT_EQ(voice->GetPlayedSamples(), 310u);
}

TEST_F(AudioVoiceTest, ParametersBecomeTheMixersLevels) {
    auto created = MakeVoice(2, kRate);
    ASSERT_TRUE(created);
    // The level getters belong to MixerVoice, so the cast relies on Create having made one.
    auto& voice = static_cast<Audio::MixerVoice&>(*created);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int millibels, stereoPermille, ratePermille;
    } cases[] = {
        {0.0f, -32768, 0, 100}, {0.5f, -602, 500, 500},     {1.0f, 0, 1000, 1000},
        {2.5f, 0, 1000, 2000},  {-0.5f, -32768, -500, 100}, {-3.0f, -32768, -1000, 100},
        {nan, -32768, 0, 1000}, {0.25f, -1204, 250, 250},
    };
    // Each value goes to all three setters, which limit it differently. Volume becomes 2000 *
    // log10(value), so 0.5 gives -602; zero and below give the floor of -32768, and above 1 gives
    // 0. Panpot is held to -1..1 and pitch to 0.1..2. NaN ends up silent, centred and at normal
    // speed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        voice.SetVolume(c.value);
        voice.SetPanpot(c.value);
        voice.SetPitch(c.value);
        EXPECT_EQ(voice.GetLevelMillibels(), c.millibels);
        EXPECT_EQ(voice.GetStereoPositionPermille(), c.stereoPermille);
        EXPECT_EQ(voice.GetPlaybackRatePermille(), c.ratePermille);
    }
}

TEST_F(AudioVoiceTest, VolumeScalesWhatIsHeard) {
    auto voice = MakeVoice(2, kRate);
    ASSERT_TRUE(voice);
    // 200 samples are 100 stereo frames, just enough for the two Advance(50) calls below.
    const std::vector<int16_t> loud(200, 20000);
    voice->SetVolume(0.5f);
    ASSERT_TRUE(Enqueue(*voice, loud));
    voice->Start();
    EXPECT_NEAR(Advance(50)[0], 10000, 2);
    voice->SetVolume(0.0f);
    EXPECT_EQ(Advance(50)[0], 0);
    // Silent voices still consume their buffers.
    EXPECT_EQ(voice->GetPlayedSamples(), 100u);
}

TEST_F(AudioVoiceTest, VoiceCreatedWhilePausedStaysSilentUntilResumed) {
    // The pause belongs to the engine and is set before the voice exists, so a new voice has to
    // take it over. The ramp starts at 1, not 0, so that its first frame can be told from silence.
    Audio::Pause(true);
    auto voice = MakeVoice(2, kRate);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(Enqueue(*voice, Ramp(500, 1)));
    voice->Start();
    for (int16_t sample : Advance(200)) ASSERT_EQ(sample, 0);
    EXPECT_EQ(voice->GetPlayedSamples(), 0u);

    Audio::Pause(false);
    EXPECT_EQ(Advance(1)[0], 1);
    // Now the pause meets a voice that is already playing: the position must stay at the single
    // frame heard.
    Audio::Pause(true);
    Advance(100);
    EXPECT_EQ(voice->GetPlayedSamples(), 1u);
}

// A producer that refills from the buffer callback, as the system sounds do. Callbacks come once
// per device period, so three buffers in flight must each outlast one.
class RefillingDelegate : public Audio::Voice::Delegate {
public:
    static constexpr unsigned kFrames = 300;
    void OnBufferEnd(Audio::Voice* voice) override {
        if (next < 20) {
            // Buffer `next` starts where the previous one stopped: number 3 covers 900 to 1199.
            // Enqueue is called on the voice that is making the callback, so it must not wait for
            // a lock held around that call.
            EXPECT_TRUE(Enqueue(*voice, Ramp(kFrames, kFrames * next)));
            next += 1;
        }
    }
    unsigned next = 0;
};

TEST_F(AudioVoiceTest, DelegateMayEnqueueFromTheCallbackWithoutGaps) {
    RefillingDelegate delegate;
    auto voice = MakeVoice(2, kRate, &delegate);
    ASSERT_TRUE(voice);
    // Queues buffers 0 to 2 before the start and leaves `next` at 3, where the callback carries
    // on. A late refill or a wrong order would break the run of 6000 rising samples checked below.
    for (; delegate.next < 3; ++delegate.next) {
        ASSERT_TRUE(
            Enqueue(*voice, Ramp(RefillingDelegate::kFrames, RefillingDelegate::kFrames * delegate.next)));
    }
    voice->Start();
    const std::vector<int16_t> mixed = Advance(RefillingDelegate::kFrames * 20);
    for (unsigned i = 0; i < RefillingDelegate::kFrames * 20; ++i)
        ASSERT_EQ(mixed[i * 2], static_cast<int16_t>(i)) << i;
}

TEST_F(AudioVoiceTest, FinalizeLeavesLiveVoicesSafe) {
    CountingDelegate delegate;
    auto voice = MakeVoice(1, 22050, &delegate);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(Enqueue(*voice, std::vector<int16_t>(100, 1)));
    voice->Start();
    // The voice outlives its engine here: it still accepts a buffer, but nothing plays and the
    // delegate is not called. TearDown calls Finalize again, so a second call must do no harm.
    Audio::Finalize();
    EXPECT_TRUE(Enqueue(*voice, std::vector<int16_t>(100, 1)));
    EXPECT_EQ(voice->GetPlayedSamples(), 0u);
    EXPECT_EQ(delegate.ends, 0);
    voice.reset();
}

// Main thread controls, a producer thread enqueues, the advancing thread completes buffers.
TEST_F(AudioVoiceTest, ThreadsMeetOnlyThroughTheLocks) {
    CountingDelegate delegate;
    auto voice = MakeVoice(2, kRate, &delegate);
    ASSERT_TRUE(voice);
    voice->Start();
    constexpr int kBuffers = 200;
    std::atomic<bool> producing{true};
    std::thread producer([&] {
        const std::vector<int16_t> samples = Ramp(64, 0);
        // Only accepted buffers are counted. With the queue full the producer yields and tries
        // again, so it depends on the audio thread to make room.
        for (int queued = 0; queued < kBuffers;) {
            if (Enqueue(*voice, samples)) {
                queued += 1;
            } else {
                std::this_thread::yield();
            }
        }
        producing = false;
    });
    std::thread audio([&] {
        // Runs on after the last buffer is queued until its end has been reported. Stopping sooner
        // would leave the producer waiting at a full queue or lose the last ends.
        while (producing || delegate.ends < kBuffers) {
            device_->Advance(64);
            std::this_thread::yield();
        }
    });
    while (producing) {
        voice->SetVolume(0.8f);
        voice->SetPanpot(0.2f);
        (void)voice->GetPlayedTime();
        (void)voice->IsPlaying();
        Audio::Pause(false);
    }
    producer.join();
    audio.join();
    EXPECT_EQ(delegate.ends, kBuffers);
    // Starting with an empty queue and running dry in between must not change the count: 200
    // buffers of 64 frames make 12800.
    EXPECT_EQ(voice->GetPlayedSamples(), 64u * kBuffers);
}

TEST(AudioCopyTest, ConvertsEveryFormatToSigned16) {
    const float floats[] = {0.0f, 0.5f, 1.0f, 1.5f, -0.5f, -1.0f, -2.0f, 0.99999f};
    // Positive values scale by 32767 and negative ones by 32768, cut towards zero and limited at
    // both ends: 0.5 gives 16383.5 and so 16383, while -0.5 gives exactly -16384.
    const int16_t fromFloat[] = {0, 16383, 32767, 32767, -16384, -32768, -32768, 32766};
    const uint8_t bytes[] = {0, 64, 127, 128, 129, 200, 255};
    // 128 is the zero point. Below it a step is worth 256, above it 32767 / 127, so 129 gives 258
    // and 255 reaches exactly 32767.
    const int16_t fromBytes[] = {-32768, -16384, -256, 0, 258, 18576, 32767};
    int16_t out[8];
    Audio::Voice::CopyPCM_S16(out, floats, 8, Audio::PCMTYPE_FLOAT);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], fromFloat[i]) << floats[i];
    Audio::Voice::CopyPCM_S16(out, bytes, 7, Audio::PCMTYPE_U8);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], fromBytes[i]) << int(bytes[i]);
    Audio::Voice::CopyPCM_S16(out, fromFloat, 8, Audio::PCMTYPE_S16);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], fromFloat[i]);
    // An unknown format has to write zeros. The buffer still holds the samples of the previous
    // copy, so output left untouched would be noticed.
    Audio::Voice::CopyPCM_S16(out, fromFloat, 8, static_cast<Audio::PCMTYPE>(7));
    for (int16_t sample : out) EXPECT_EQ(sample, 0);
}

TEST(AudioCopyTest, ConvertsEveryFormatToFloat) {
    const int16_t shorts[] = {-32768, -16384, 0, 16383, 32767};
    // Each side has its own divisor, 32768 below zero and 32767 above, so both extremes land
    // exactly on -1 and 1.
    const float fromShorts[] = {-1.0f, -0.5f, 0.0f, 16383.0f / 32767.0f, 1.0f};
    const uint8_t bytes[] = {0, 64, 128, 255};
    const float fromBytes[] = {-1.0f, -0.5f, 0.0f, 1.0f};
    float out[5];
    Audio::Voice::CopyPCM_FLOAT(out, shorts, 5, Audio::PCMTYPE_S16);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out[i], fromShorts[i]) << shorts[i];
    Audio::Voice::CopyPCM_FLOAT(out, bytes, 4, Audio::PCMTYPE_U8);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], fromBytes[i]) << int(bytes[i]);
    Audio::Voice::CopyPCM_FLOAT(out, fromShorts, 5, Audio::PCMTYPE_FLOAT);
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(out[i], fromShorts[i]);
    Audio::Voice::CopyPCM_FLOAT(out, shorts, 5, static_cast<Audio::PCMTYPE>(-1));
    for (float sample : out) EXPECT_EQ(sample, 0.0f);
}

}  // namespace
}  // namespace rinto::test
