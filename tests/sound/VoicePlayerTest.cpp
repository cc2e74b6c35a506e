/*
 * Voices encoded as tones on one side of a stereo stream are played through a player and a null
 * audio device, so the channel in which sound appears tells which voice was heard. A test calls
 * Play, steps until the voices have started, then steps whole game frames and looks at loudness,
 * status and time. The status is 3 while voices are starting, 2 while they play and 0 when the
 * player is empty. Switches and volumes are read from the global save data, and the system voice
 * functions work on a global player and a global sound bank.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "SysSeWriter.h"
#include "sound/OggFixture.h"
#include "sound/SoundPlayerTestSupport.h"
#include "sound/StreamSound.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "sound/VoicePlayer.h"

namespace rinto::test {
namespace {

constexpr auto kTimeout = std::chrono::seconds(20);
// Frames of sound per game frame: at 48 kHz this is 800, with a left and a right sample in each.
constexpr unsigned kFrameSamples = NullAudioTest::kRate / 60;

// Half a second of a loud tone on one side of a stereo voice, the other side silent.
std::vector<uint8_t> SidedVoice(unsigned side, size_t frames = 24000) {
    return SidedTone(side, frames, NullAudioTest::kRate);
}

// Gives each test two voices and a script that ties them to characters. "a01" sounds on the left
// and belongs to mask bit 0, "b01" sounds on the right and belongs to bit 1.
class VoicePlayerTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        Mount({{"/voice/a01.ogg", SidedVoice(0)},
               {"/voice/b01.ogg", SidedVoice(1)},
               {"/voice/sys/SYS_H0019B.ogg", SidedVoice(0, 9600)}});
        tool::snr::SnrWriter script;
        script.AddVoiceMask("a*", 1);
        script.AddVoiceMask("b*", 2);
        LoadScript(script);
        g_saveData = std::make_unique<SaveData>();
        g_saveData->config.voiceVolume = 100;
        g_saveData->config.systemVolume = 100;
    }

    // One frame of the game: the player's update, then 1/60 s of sound once its voices are fed.
    std::vector<int16_t> Frame(VoicePlayer& player) {
        player.Update(1.0f);
        // Streams are filled apart from Update, so waiting here keeps a slow fill from being heard
        // as silence and makes the results independent of machine speed.
        EXPECT_TRUE(StreamSound::WaitAllBuffered(kTimeout));
        return Advance(kFrameSamples);
    }
    std::vector<int16_t> Frames(VoicePlayer& player, int count) {
        std::vector<int16_t> heard;
        for (int i = 0; i < count; ++i) {
            const std::vector<int16_t> frame = Frame(player);
            heard.insert(heard.end(), frame.begin(), frame.end());
        }
        return heard;
    }
    // Until no voice is starting; what was heard meanwhile.
    std::vector<int16_t> UntilStarted(VoicePlayer& player) {
        std::vector<int16_t> heard;
        StepWhile([&] { return player.GetStatus() == 3; },
                  [&] {
                      const std::vector<int16_t> frame = Frame(player);
                      heard.insert(heard.end(), frame.begin(), frame.end());
                  });
        // Status 0 is accepted as well as 2, because a caller may get here after a Play that
        // started nothing.
        EXPECT_NE(player.GetStatus(), 3);
        return heard;
    }
    // The threshold of 1000 keeps small coding residue on the silent side from counting as sound.
    // Samples are interleaved, so a step of 2 stays within one channel.
    static bool Loud(const std::vector<int16_t>& heard, unsigned channel) {
        for (size_t i = channel; i < heard.size(); i += 2) {
            if (std::abs(heard[i]) > 1000) return true;
        }
        return false;
    }
    static size_t FirstLoud(const std::vector<int16_t>& heard, unsigned channel) {
        for (size_t i = channel; i < heard.size(); i += 2) {
            if (std::abs(heard[i]) > 1000) return i / 2;
        }
        // A sample count is returned here and a frame index above. No frame index can reach it, so
        // callers test for "nothing found" by comparing with heard.size().
        return heard.size();
    }
};

TEST_F(VoicePlayerTest, VoicesNamedTogetherStartInTheSameFrame) {
    VoicePlayer player(false);
    // The bar separates voices that belong to one call. Were each voice started as soon as its own
    // stream was ready, the left and right onsets could fall in different frames.
    ASSERT_TRUE(player.Play("a01|b01", 1.0f, 0));
    EXPECT_EQ(player.GetStatus(), 3);
    std::vector<int16_t> heard = UntilStarted(player);
    EXPECT_EQ(player.GetStatus(), 2);
    const std::vector<int16_t> more = Frames(player, 10);
    heard.insert(heard.end(), more.begin(), more.end());
    // This has to come first: with both channels silent the two searches would return the same
    // value and the next check would pass.
    ASSERT_LT(FirstLoud(heard, 0), heard.size());
    EXPECT_EQ(FirstLoud(heard, 0), FirstLoud(heard, 1));
    // Both end, and the player empties.
    Frames(player, 40);
    // 10 and then 40 frames make about 0.83 s since the start, more than the half second the
    // voices last.
    EXPECT_EQ(player.GetStatus(), 0);
}

TEST_F(VoicePlayerTest, VoiceSwitchesSkipCharacters) {
    // A set bit in the mask leaves a character switched on, so ~1u silences "a01" and keeps "b01".
    // Play reports whether any voice was left to start. With the switch flag a voice that matches
    // no character is refused even when all bits are set, and without save data the switches count
    // as on.
    struct Case {
        const char* name;
        bool hasSaveData;
        uint32_t voiceMask;
        const char* names;
        unsigned flags;
        bool played, left, right;
    } cases[] = {
        {"all on", true, ~0u, "a01|b01", VoicePlayer::FLAG_VOICE_SWITCH, true, true, true},
        {"a off", true, ~1u, "a01", VoicePlayer::FLAG_VOICE_SWITCH, false, false, false},
        {"a off, b left", true, ~1u, "a01|b01", VoicePlayer::FLAG_VOICE_SWITCH, true, false, true},
        {"switches not asked for", true, 0u, "a01|b01", 0, true, true, true},
        {"no save data", false, 0u, "a01", VoicePlayer::FLAG_VOICE_SWITCH, true, true, false},
        {"no character", true, ~0u, "c01", VoicePlayer::FLAG_VOICE_SWITCH, false, false, false},
        {"empty names", true, ~0u, "|", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hasSaveData) {
            g_saveData = std::make_unique<SaveData>();
            g_saveData->config.voiceVolume = 100;
            g_saveData->config.voiceMask = c.voiceMask;
        } else {
            g_saveData.reset();
        }
        // The player is made anew in each case so that no voice from the case before can be heard.
        VoicePlayer player(false);
        EXPECT_EQ(player.Play(c.names, 1.0f, c.flags), c.played);
        UntilStarted(player);
        const std::vector<int16_t> heard = Frames(player, 6);
        EXPECT_EQ(Loud(heard, 0), c.left);
        EXPECT_EQ(Loud(heard, 1), c.right);
    }
}

TEST_F(VoicePlayerTest, MouthMovesOnlyTheVoicesCharacters) {
    // With the switch flag the mouth follows the voice's mask, so character 0 speaks and 1 does
    // not. Without it character 5 speaks too, while 32 lies just past the 32 bits of a mask. A
    // speaking value of -1 skips the positive check.
    struct Case {
        unsigned flags;
        int speaking, silent;
    } cases[] = {
        {VoicePlayer::FLAG_LIPSYNC | VoicePlayer::FLAG_VOICE_SWITCH, 0, 1},
        {VoicePlayer::FLAG_LIPSYNC, 5, 32},  // no mask asked for: every bust-up speaks
        {0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        VoicePlayer player(false);
        ASSERT_TRUE(player.Play("a01", 1.0f, c.flags));
        UntilStarted(player);
        Frames(player, 10);
        if (c.speaking >= 0) {
            EXPECT_EQ(player.GetMouth(c.speaking), 2);
        }
        EXPECT_EQ(player.GetMouth(c.silent), 0);
    }
}

TEST_F(VoicePlayerTest, StopSilencesWithinAFrame) {
    VoicePlayer player(false);
    ASSERT_TRUE(player.Play("a01", 1.0f, 0));
    // The stream may still be filling at this point. The status must drop from 3 to 0 without
    // waiting for an Update.
    player.Stop();  // still starting: dropped at once
    EXPECT_EQ(player.GetStatus(), 0);

    ASSERT_TRUE(player.Play("a01", 1.0f, 0));
    UntilStarted(player);
    EXPECT_TRUE(Loud(Frames(player, 2), 0));
    player.Skip();
    EXPECT_EQ(player.GetStatus(), 0);
    EXPECT_EQ(player.GetTime(), 0u);
    // Listening begins with the very next frame, so a voice that kept draining its buffer after
    // the skip would be caught.
    EXPECT_FALSE(Loud(Frames(player, 2), 0));
}

TEST_F(VoicePlayerTest, RangeAndTimeCountFromTheFilesStart) {
    VoicePlayer player(false);
    // The voice starts 0.25 s into the file and runs for 0.1 s.
    ASSERT_TRUE(player.Play("a01", 1.0f, 0, 0.25f, 0.1f));
    UntilStarted(player);
    const uint64_t before = player.GetTime();
    Frames(player, 3);  // 50 ms
    EXPECT_EQ(player.GetTime(), before + 50);
    // The clock includes the skipped part: 250 ms of offset plus the 50 ms just played give at
    // least 300.
    EXPECT_GE(player.GetTime(), 300u);
    // Ten frames are another 167 ms, well past what is left of the 100 ms range.
    Frames(player, 10);
    EXPECT_EQ(player.GetStatus(), 0);
}

TEST_F(VoicePlayerTest, SystemPlayerFollowsTheSystemVolume) {
    g_saveData->config.voiceVolume = 100;
    g_saveData->config.systemVolume = 25;
    int peaks[2] = {};
    for (bool system : {false, true}) {
        VoicePlayer player(system);
        ASSERT_TRUE(player.Play("a01", 1.0f, 0));
        UntilStarted(player);
        for (int16_t sample : Frames(player, 5))
            peaks[system] = std::max<int>(peaks[system], std::abs(sample));
    }
    // 25 percent of the volume must give a quarter of the peak. The tolerance is a fiftieth of the
    // full peak, enough for rounding but far from the distance between the two volumes.
    EXPECT_NEAR(peaks[1], peaks[0] / 4, peaks[0] / 50);
}

TEST_F(VoicePlayerTest, SuspendHoldsEverything) {
    VoicePlayer player(false);
    ASSERT_TRUE(player.Play("a01", 1.0f, 0));
    UntilStarted(player);
    Frames(player, 3);
    player.Suspend(true);
    const uint64_t time = player.GetTime();
    // The 3 frames heard before and these 30 add up to more than the 30 the voice lasts, so it
    // would have run out had it kept moving.
    EXPECT_FALSE(Loud(Frames(player, 30), 0));  // longer than the voice
    EXPECT_EQ(player.GetTime(), time);
    EXPECT_EQ(player.GetStatus(), 2);
    player.Suspend(false);
    // About 27 frames of the voice remain, so sound must return at once when the hold is lifted.
    EXPECT_TRUE(Loud(Frames(player, 3), 0));
    player.Reset();
    EXPECT_EQ(player.GetStatus(), 0);
}

TEST_F(VoicePlayerTest, MissingVoiceEndsInTheNextUpdate) {
    VoicePlayer player(false);
    // The failed open is expected to write to stderr. Capturing it keeps the test log readable,
    // and the matching GetCapturedStderr below ends the capture.
    testing::internal::CaptureStderr();
    // Play accepts the name without knowing whether the file exists. The failure surfaces when the
    // stream is filled, and the following Update removes the voice.
    EXPECT_TRUE(player.Play("nothing", 1.0f, 0));
    EXPECT_TRUE(StreamSound::WaitAllBuffered(kTimeout));
    player.Update(1.0f);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(player.GetStatus(), 0);
}

TEST_F(VoicePlayerTest, SystemVoicesPlayTheirCharactersLineOrTheSound) {
    // Neither the letters nor the numbers follow their index: character 6 is H and 7 is G,
    // situation 17 is 0030 and 18 is 0029. The null rows sit just outside the ranges 0 to 18 and 0
    // to 7.
    struct Name {
        int situation, character;
        const char* name;
    } names[] = {{0, 0, "SYS_A0000"},  {3, 7, "SYS_G0007"}, {14, 6, "SYS_H0019B"}, {18, 4, "SYS_F0029"},
                 {17, 5, "SYS_E0030"}, {19, 0, nullptr},    {-1, 0, nullptr},      {0, 8, nullptr}};
    for (const Name& n : names) {
        const char* name = GetSysVoiceName(n.situation, n.character);
        EXPECT_STREQ(name ? name : "(none)", n.name ? n.name : "(none)") << n.situation << "," << n.character;
    }
    // Some situations have no sound to fall back on. Situation 14 has one, and the bank built
    // below holds it under the name "Select".
    EXPECT_EQ(GetSysVoiceSound(0), nullptr);
    EXPECT_STREQ(GetSysVoiceSound(14), SYSSE_DECIDE);

    std::vector<uint8_t> bank;
    std::string error;
    ASSERT_TRUE(
        tool::SysSeWriter::Build({{"Select", 1, kRate, std::vector<int16_t>(4800, 3000)}}, &bank, &error));
    g_sysSound = std::make_unique<SystemSound>(bank.data(), static_cast<unsigned>(bank.size()));
    g_sysVoice = std::make_unique<VoicePlayer>(true);

    // Situation 14 with character 6 gives SYS_H0019B, which SetUp mounted. When a voice is found,
    // the sound from the bank must stay silent.
    PlaySysVoiceWithChar(14, 6, 1.0f);
    UntilStarted(*g_sysVoice);
    EXPECT_TRUE(IsSysVoicePlaying());
    EXPECT_TRUE(Loud(Frames(*g_sysVoice, 2), 0));
    EXPECT_EQ(g_sysSound->GetPlayingCount(), 0u);

    // Character 9 has no lines. The voice from above lasts 12 frames and may still be running, so
    // this call must also stop it.
    PlaySysVoiceWithChar(14, 9, 1.0f);  // no voice wanted: the sound instead
    EXPECT_FALSE(IsSysVoicePlaying());
    EXPECT_EQ(g_sysSound->GetPlayingCount(), 1u);
    g_sysSound->StopAll();
    PlaySysVoiceWithChar(0, 9, 1.0f);  // a situation without a sound
    EXPECT_EQ(g_sysSound->GetPlayingCount(), 0u);

    // PlaySysVoice takes the character from the save data, where the calls above passed it in.
    g_saveData->config.sysVoiceChar = 6;
    PlaySysVoice(14, 1.0f);
    EXPECT_EQ(g_sysVoice->GetStatus(), 3);
    StopSysVoice();
    EXPECT_EQ(g_sysVoice->GetStatus(), 0);
    // Whichever character is drawn, the status is 3 right after the call, since an absent file is
    // noticed no earlier than the next Update.
    PlaySysVoiceWithChar(2, kSysVoiceRandom, 1.0f);
    EXPECT_EQ(g_sysVoice->GetStatus(), 3);

    // From here on both globals are null, and the calls below must do nothing instead of reaching
    // through them.
    g_sysVoice.reset();
    g_sysSound.reset();
    EXPECT_FALSE(IsSysVoicePlaying());
    PlaySysVoice(1, 1.0f);
    StopSysVoice();
}

}  // namespace
}  // namespace rinto::test
