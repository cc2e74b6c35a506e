/*
 * Steps a BGM player frame by frame over generated tones and judges it by its status flags and by
 * the peak level heard on each side. The fixture mounts the tones, writes a script that lists them
 * and supplies the save data the player marks. Since the left and right pieces sound on opposite
 * sides, two overlapping pieces can be measured apart during a cross-fade. Fades and ducking
 * advance only with Step, so the expected levels follow from the number of steps taken.
 */
#include <gtest/gtest.h>

#include "sound/BGMPlayer.h"
#include "sound/OggFixture.h"
#include "sound/SoundPlayerTestSupport.h"

namespace rinto::test {
namespace {

// Play takes the position of an entry in the script, so this order must match the AddMusic calls
// in SetUp.
enum { MUSIC_LEFT, MUSIC_RIGHT, MUSIC_SHORT, MUSIC_MISSING };

class BGMPlayerTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        Mount({{"/bgm/left.ogg", SidedTone(0, kRate * 2, kRate)},
               {"/bgm/right.ogg", SidedTone(1, kRate * 2, kRate)},
               {"/bgm/short.ogg", SidedTone(0, kRate / 4, kRate)}});
        tool::snr::SnrWriter script;
        // The 5 is a second number that gets marked as heard along with the entry's own position;
        // the entries with -1 have none.
        script.AddMusic("left", "L", 5);
        script.AddMusic("right", "R", -1);
        script.AddMusic("short", "S", -1);
        script.AddMusic("missing", "M", -1);
        LoadScript(script);
        g_saveData = std::make_unique<SaveData>();
        g_saveData->config.bgmVolume = 100;
    }

    // One update followed by the sound of that frame, so a level set by the update is already in
    // the peaks returned.
    Peaks Step(float frames = 1.0f) {
        return PeaksOf(Frame([&] { player_.Update(frames); }));
    }
    // Until the piece has started; then its full level on the left.
    int StartAndMeasure(int music) {
        EXPECT_EQ(player_.Play(music, 0, 1.0f, 0), 1);
        StepWhile([&] { return (player_.GetStatus() & BGMPlayer::STATUS_STARTING) != 0; }, [&] { Step(); });
        EXPECT_EQ(player_.GetStatus(), BGMPlayer::STATUS_PRESENT);
        // This frame is dropped, so that the one measured lies wholly after the start. Only the
        // left peak is returned, so the piece must be a left-sided one.
        Step();
        return Step().left;
    }

    BGMPlayer player_;
};

TEST_F(BGMPlayerTest, ReplayMovesTheVolumeAndAnotherPieceCrossFades) {
    const int full = StartAndMeasure(MUSIC_LEFT);
    ASSERT_GT(full, 20000);
    // The piece is already playing, so Play returns 0 and only moves the volume, from 1 to 0.5 in
    // 10 frames. The tenth step is the one measured.
    EXPECT_EQ(player_.Play(MUSIC_LEFT, 0, 0.5f, 10), 0);
    EXPECT_EQ(player_.GetStatus(), BGMPlayer::STATUS_PRESENT | BGMPlayer::STATUS_VOLUME_MOVING);
    for (int i = 0; i < 9; ++i) Step();
    EXPECT_NEAR(Step().left, full / 2, full / 50);

    // The old piece fades from 0.5 to 0 over 20 frames while the new one fades in.
    EXPECT_EQ(player_.Play(MUSIC_RIGHT, 0, 1.0f, 20), 1);
    EXPECT_TRUE(player_.GetStatus() & BGMPlayer::STATUS_STARTING);
    for (int i = 0; i < 9; ++i) Step();
    // Ten of the 20 frames are done: 0.5 * (1 - 10 / 20) = 0.25 of the full level.
    EXPECT_NEAR(Step().left, full / 4, full / 50);
    Peaks peaks;
    for (int i = 0; i < 40; ++i) peaks = Step();
    EXPECT_EQ(peaks.left, 0);
    EXPECT_NEAR(peaks.right, full, full / 20);
    EXPECT_EQ(player_.GetStatus(), BGMPlayer::STATUS_PRESENT);
}

TEST_F(BGMPlayerTest, StopFadesOverAtLeastFourFrames) {
    const int full = StartAndMeasure(MUSIC_LEFT);
    EXPECT_TRUE(player_.Stop(0));
    // The status is empty at once, although the piece can still be heard fading. The 0 frames
    // asked for become four, giving 0.75, 0.5, 0.25 and 0 on the next steps.
    EXPECT_EQ(player_.GetStatus(), 0);
    EXPECT_FALSE(player_.Stop(0));  // fading pieces are left alone
    Step();
    EXPECT_NEAR(Step().left, full / 2, full / 50);
    Step();
    EXPECT_EQ(Step().left, 0);
    EXPECT_EQ(Step().left, 0);

    // A piece still starting ends at once.
    EXPECT_EQ(player_.Play(MUSIC_RIGHT, 0, 1.0f, 0), 1);
    EXPECT_TRUE(player_.Stop(30));
    EXPECT_EQ(player_.GetStatus(), 0);
    EXPECT_EQ(Step().right, 0);
}

TEST_F(BGMPlayerTest, DuckingMovesFourHundredthsPerFrame) {
    const int full = StartAndMeasure(MUSIC_LEFT);
    player_.Mute(0.5f);
    // After 12 steps of 0.04 the level is 1 - 0.48 = 0.52. The thirteenth stops at the target of
    // 0.5 instead of passing it.
    for (int i = 0; i < 11; ++i) Step();
    EXPECT_NEAR(Step().left, full * 0.52, full / 50);
    EXPECT_NEAR(Step().left, full * 0.5, full / 50);
    EXPECT_NEAR(Step().left, full * 0.5, full / 50);
    player_.Mute(1.0f);
    player_.SetStep(5.0f);  // this frame counts five times
    // 0.5 + 5 * 0.04 = 0.7. The step of 5 holds for one frame only, so the next adds 0.04 again.
    EXPECT_NEAR(Step().left, full * 0.7, full / 50);
    EXPECT_NEAR(Step().left, full * 0.74, full / 50);
    // A target below zero counts as 0, and Skip jumps there without the steps between.
    player_.Mute(-3.0f);
    player_.Skip();
    EXPECT_EQ(Step().left, 0);
}

TEST_F(BGMPlayerTest, SkipFinishesFades) {
    EXPECT_EQ(player_.Play(MUSIC_LEFT, 0, 1.0f, 600), 1);
    StepWhile([&] { return (player_.GetStatus() & BGMPlayer::STATUS_STARTING) != 0; }, [&] { Step(); });
    // Only a few of the 600 fade frames have passed, so the tone is still almost inaudible.
    EXPECT_LT(Step().left, 1000);
    player_.Skip();
    EXPECT_GT(Step().left, 20000);
    EXPECT_EQ(player_.GetStatus(), BGMPlayer::STATUS_PRESENT);
}

TEST_F(BGMPlayerTest, CountsLoopsAndEndsAfterTheLast) {
    // A quarter-second piece twice; each frame is 800 sample frames, one pass is 15 of them.
    EXPECT_EQ(player_.Play(MUSIC_SHORT, 2, 1.0f, 0), 1);
    StepWhile([&] { return (player_.GetStatus() & BGMPlayer::STATUS_STARTING) != 0; }, [&] { Step(); });
    // 800 frames at 48 kHz last 16.67 ms, cut to 16.
    EXPECT_EQ(player_.GetTime(), 16u);  // the frame it started in was heard
    for (int i = 0; i < 13; ++i) Step();
    EXPECT_EQ(player_.GetLoops(), 0);
    Step();
    EXPECT_EQ(player_.GetTime(), 250u);
    EXPECT_EQ(player_.GetLoops(), 1);
    // The second pass ends with the 30th frame. The piece is still present then and goes with the
    // next update.
    for (int i = 0; i < 15; ++i) Step();
    EXPECT_EQ(player_.GetLoops(), 2);
    EXPECT_EQ(player_.GetStatus(), BGMPlayer::STATUS_PRESENT);
    Step();
    EXPECT_EQ(player_.GetStatus(), 0);
}

TEST_F(BGMPlayerTest, MarksWhatWasHeardAndSurvivesWhatIsMissing) {
    EXPECT_EQ(player_.Play(MUSIC_LEFT, 0, 1.0f, 0), 1);
    // The mark is set by Play itself, before any step has been taken.
    EXPECT_TRUE(AchieveData::IsMarked(g_saveData->achieve.musicFlags, MUSIC_LEFT));
    EXPECT_TRUE(AchieveData::IsMarked(g_saveData->achieve.musicFlags, 5));
    EXPECT_FALSE(AchieveData::IsMarked(g_saveData->achieve.musicFlags, MUSIC_RIGHT));

    // No such entry: what Stop did.
    EXPECT_EQ(player_.Play(99, 0, 1.0f, 0), 1);
    // The first call already ended the left piece, so there is nothing left to stop.
    EXPECT_EQ(player_.Play(99, 0, 1.0f, 0), 0);

    // An entry without its file plays nothing and is gone after an update or two.
    testing::internal::CaptureStderr();
    EXPECT_EQ(player_.Play(MUSIC_MISSING, 0, 1.0f, 0), 1);
    for (int i = 0; i < 3; ++i) Step();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(player_.GetStatus(), 0);

    g_script.reset();
    EXPECT_EQ(player_.Play(MUSIC_LEFT, 0, 1.0f, 0), 0);
}

}  // namespace
}  // namespace rinto::test
