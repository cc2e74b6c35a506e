/*
 * Plays short tones through SEPlayer's numbered banks and checks the player by two means: the
 * status bits and bank list it reports, and the loudest sample on each side of the mix. Time moves
 * in game frames: a step updates the player, waits until the streams are fed, then mixes 1/60 s,
 * so fades can be checked at a given frame. Loading runs in the background, so a test that
 * measures loudness first runs frames until the loading bit clears. Fades and volumes are compared
 * with a peak taken at full volume earlier in the same test, within 2 %.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sound/OggFixture.h"
#include "sound/SEPlayer.h"
#include "sound/SoundPlayerTestSupport.h"

namespace rinto::test {
namespace {

// These are indices into the script's sound table, so their order must match the AddSound calls in
// SetUp. SOUND_GONE has a table entry but no file in the archive.
enum { SOUND_BEEP, SOUND_HUM, SOUND_GONE };

class SEPlayerTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        Mount(
            {{"/se/beep.ogg", SidedTone(0, kRate / 4, kRate)}, {"/se/hum.ogg", SidedTone(0, kRate, kRate)}});
        tool::snr::SnrWriter script;
        script.AddSound("beep");
        script.AddSound("hum");
        script.AddSound("gone");
        LoadScript(script);
        g_saveData = std::make_unique<SaveData>();
        g_saveData->config.seVolume = 100;
    }

    // The tones are 300 Hz, so a step holds five whole cycles and its peak is the tone's amplitude
    // whatever the phase: about 0.7 * 32767 = 22900 at full volume.
    Peaks Step() {
        return PeaksOf(Frame([&] { player_.Update(1.0f); }));
    }
    // StepWhile gives up after its time limit without failing, so the check after it is what
    // reports a load that never ended.
    void UntilLoaded(int bank) {
        StepWhile([&] { return (player_.GetStatus(bank) & SEPlayer::STATUS_LOADING) != 0; }, [&] { Step(); });
        EXPECT_FALSE(player_.GetStatus(bank) & SEPlayer::STATUS_LOADING);
    }

    SEPlayer player_;
};

TEST_F(SEPlayerTest, EndlessSoundReplayedIsNotRestartedAOneShotIs) {
    player_.Play(1, SOUND_HUM, 0, 0, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    EXPECT_EQ(player_.GetStatus(1), SEPlayer::STATUS_PRESENT | SEPlayer::STATUS_LOADING);
    UntilLoaded(1);
    const int full = Step().left;
    ASSERT_GT(full, 20000);
    // The volume goes from 1 to 0.5 in 10 frames: nine steps pass unmeasured and the tenth is
    // heard at half. The missing loading bit shows that the running stream was kept.
    player_.Play(1, SOUND_HUM, 10, 0, 0.5f, 0.0f, SEPlayer::KIND_SOUND);
    EXPECT_EQ(player_.GetStatus(1),
              SEPlayer::STATUS_PRESENT | SEPlayer::STATUS_VOLUME_MOVING | SEPlayer::STATUS_PAN_MOVING);
    for (int i = 0; i < 9; ++i) Step();
    EXPECT_NEAR(Step().left, full / 2, full / 50);

    struct Case {
        const char* name;
        int sound, loops, kind;
    } restarts[] = {
        {"another kind", SOUND_HUM, 0, SEPlayer::KIND_VOICE},
        {"finite loops", SOUND_HUM, 2, SEPlayer::KIND_VOICE},
        {"the same one-shot", SOUND_HUM, 2, SEPlayer::KIND_VOICE},
        {"another sound", SOUND_BEEP, 0, SEPlayer::KIND_VOICE},
    };
    // The cases form a chain, each replacing what the one before left in bank 1. The third repeats
    // the second exactly, and restarts because its loops are finite.
    for (const Case& c : restarts) {
        SCOPED_TRACE(c.name);
        player_.Play(1, c.sound, 0, c.loops, 1.0f, 0.0f, c.kind);
        EXPECT_TRUE(player_.GetStatus(1) & SEPlayer::STATUS_LOADING);
        EXPECT_EQ(player_.GetBanks(), std::vector<int>{1});
        UntilLoaded(1);
    }
}

TEST_F(SEPlayerTest, MissingFilesAreReportedAndPlayNothing) {
    testing::internal::CaptureStderr();
    player_.Play(3, SOUND_GONE, 0, 1, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    player_.Play(4, 77, 0, 1, 1.0f, 0.0f, SEPlayer::KIND_SOUND);  // no such entry: silently nothing
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "file not found : /se/gone.ogg\n");
    EXPECT_EQ(player_.GetStatus(3), 0);
    EXPECT_TRUE(player_.GetBanks().empty());
}

TEST_F(SEPlayerTest, KindChoosesTheConfiguredVolume) {
    player_.Play(0, SOUND_HUM, 0, 0, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    UntilLoaded(0);
    const int full = Step().left;
    player_.Reset();
    g_saveData->config.bgmVolume = 20;
    g_saveData->config.seVolume = 40;
    g_saveData->config.voiceVolume = 60;
    g_saveData->config.systemVolume = 80;
    struct Case {
        int kind;
        float factor;
    } cases[] = {{SEPlayer::KIND_MUSIC, 0.2f},
                 {SEPlayer::KIND_SOUND, 0.4f},
                 {SEPlayer::KIND_VOICE, 0.6f},
                 {SEPlayer::KIND_SYSTEM, 0.8f},
                 {9, 1.0f}};
    // Kind 9 matches none of the four settings and plays unscaled. Music at 20 must peak at a
    // fifth of the level measured with seVolume 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        player_.Play(2, SOUND_HUM, 0, 0, 1.0f, 0.0f, c.kind);
        UntilLoaded(2);
        EXPECT_NEAR(Step().left, full * c.factor, full / 50);
        player_.Reset();
    }
}

TEST_F(SEPlayerTest, PanAndVolumeMoveOverTheirFrames) {
    player_.Play(0, SOUND_HUM, 0, 0, 1.0f, -5.0f, SEPlayer::KIND_SOUND);  // clamped to -1
    UntilLoaded(0);
    const int full = Step().left;
    // From -1 to 1 in 20 frames is 0.1 a frame, so the fifteenth step is heard at pan 0.5 and the
    // twentieth reaches 1.
    player_.SetPanpot(0, 1.0f, 20);
    EXPECT_EQ(player_.GetStatus(0), SEPlayer::STATUS_PRESENT | SEPlayer::STATUS_PAN_MOVING);
    for (int i = 0; i < 14; ++i) Step();
    // At pan 0.5 the left is attenuated with the constant-power law: cos(pi / 4).
    EXPECT_NEAR(Step().left, full * std::sqrt(0.5), full / 50);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(Step().left, 0);
    player_.SetPanpot(0, 0.0f, 0);
    player_.SetVolume(0, 0.25f, 0);
    EXPECT_NEAR(Step().left, full / 4, full / 50);
}

TEST_F(SEPlayerTest, StopSkipAndCleanEndSoundsByTheirKind) {
    player_.Play(0, SOUND_HUM, 0, 0, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    player_.Play(1, SOUND_HUM, 0, 3, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    UntilLoaded(0);
    UntilLoaded(1);
    EXPECT_EQ(player_.GetBanks(), (std::vector<int>{0, 1}));

    // Skip ends the finite one over 4 frames; the endless one plays on.
    player_.Skip();
    // A sound that is ending leaves the bank list at once, though its status stays until the fade
    // is over.
    EXPECT_EQ(player_.GetBanks(), std::vector<int>{0});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(player_.GetStatus(1), 0);

    player_.Stop(0, 600);
    EXPECT_TRUE(player_.GetBanks().empty());
    const int fading = Step().left;
    EXPECT_GT(fading, 20000);
    player_.Clean();  // the long fade now ends within 4 frames
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(Step().left, 0);

    player_.Play(5, SOUND_BEEP, 0, 1, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    player_.StopAll(0);  // still loading: gone at once
    EXPECT_EQ(player_.GetStatus(5), 0);
}

TEST_F(SEPlayerTest, SuspendHoldsTheStreams) {
    player_.Play(0, SOUND_BEEP, 0, 1, 1.0f, 0.0f, SEPlayer::KIND_SOUND);
    UntilLoaded(0);
    EXPECT_GT(Step().left, 20000);
    player_.Suspend(true);
    // Thirty frames are 0.5 s and the beep lasts 0.25 s, so a stream that ran on while suspended
    // would have ended and could not be heard after resuming.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(Step().left, 0);  // longer than the sound
    EXPECT_NE(player_.GetStatus(0), 0);
    player_.Suspend(false);
    EXPECT_GT(Step().left, 20000);
    player_.Reset();
    EXPECT_TRUE(player_.GetBanks().empty());
}

}  // namespace
}  // namespace rinto::test
