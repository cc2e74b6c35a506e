// The voice replay of a stored message: which voices a text holds, when each one starts (the
// pause is counted in frames, whatever the frames per update), what Stop and the voice switches
// keep silent, and the volume of `@o`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "message/MessageVoicePlayer.h"
#include "script/Script.h"
#include "snr/SnrWriter.h"
#include "sound/OggFixture.h"
#include "sound/SoundPlayerTestSupport.h"
#include "sound/StreamSound.h"

namespace rinto::test {
namespace {

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr unsigned kFrameSamples = NullAudioTest::kRate / 60;

class MessageVoicePlayerTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        // A on the left, B on the right, a fifth of a second each.
        Mount({{"/voice/a01.ogg", SidedTone(0, kRate / 5, kRate)},
               {"/voice/b01.ogg", SidedTone(1, kRate / 5, kRate)}});
        tool::snr::SnrWriter script;
        script.AddVoiceMask("a*", 1);
        script.AddVoiceMask("b*", 2);
        LoadScript(script);
        g_saveData = std::make_unique<SaveData>();
        g_saveData->config.voiceVolume = 100;
    }

    // What one update of `frames` frames makes heard, once its voices are fed.
    struct Step {
        bool playing = false;
        int left = 0;
        int right = 0;
    };
    Step Update(MessageVoicePlayer& player, float frames) {
        player.Update(frames);
        EXPECT_TRUE(StreamSound::WaitAllBuffered(kTimeout));
        const Peaks peaks = PeaksOf(Advance(static_cast<unsigned>(frames) * kFrameSamples));
        return Step{player.IsPlaying(), peaks.left, peaks.right};
    }
    std::vector<Step> Updates(MessageVoicePlayer& player, float frames, int count) {
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i) steps.push_back(Update(player, frames));
        return steps;
    }
};

TEST_F(MessageVoicePlayerTest, ExtractsTheVoicesWithTheirVolumes) {
    using Voices = std::vector<MessageVoicePlayer::Voice>;
    const struct Case {
        const char* text;
        Voices voices;
    } cases[] = {
        {"ひより@r「おはよう。」", {}},
        {"@va01.「おはよう。」", {{"a01", 1.0f}}},
        {"@o50.@va01.あ@kい@vb01.", {{"a01", 0.5f}, {"b01", 0.5f}}},
        {"@o50.@va01.@o.@vb01.", {{"a01", 0.5f}, {"b01", 1.0f}}},
        {"@o150.@va01.@o0.@vb01.", {{"a01", 1.0f}, {"b01", 0.0f}}},
        // Names joined by '|' start together; an empty name is no voice.
        {"@va01|b01.@v.", {{"a01|b01", 1.0f}}},
        // The timing marks play no part; the order is the markup's.
        {"@vb01.@x500.@w300.@va01.", {{"b01", 1.0f}, {"a01", 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Voices voices = MessageVoicePlayer::Extract(c.text);
        ASSERT_EQ(voices.size(), c.voices.size());
        for (size_t i = 0; i < voices.size(); ++i) {
            EXPECT_EQ(voices[i].name, c.voices[i].name);
            EXPECT_FLOAT_EQ(voices[i].volume, c.voices[i].volume);
        }
    }
}

TEST_F(MessageVoicePlayerTest, EachVoiceFollowsTenFramesOfSilence) {
    // Frames per update: the pause is counted in frames, so a slow frame rate waits as long.
    const struct Case {
        float frames;
        int pauseFrames;
    } cases[] = {{1, 10}, {2, 10}, {5, 10}, {3, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        MessageVoicePlayer player;
        ASSERT_TRUE(player.Play("@va01.「おはよう。」@vb01.「またね。」"));
        std::vector<Step> steps = Updates(player, c.frames, 120 / static_cast<int>(c.frames));
        // Silence, A (left), silence, B (right), silence.
        size_t at = 0;
        auto silentRun = [&] {
            int frames = 0;
            for (; at < steps.size() && !steps[at].playing; ++at) frames += static_cast<int>(c.frames);
            return frames;
        };
        auto playingRun = [&](bool left) {
            bool heard = false, other = false;
            for (; at < steps.size() && steps[at].playing; ++at) {
                heard = heard || (left ? steps[at].left : steps[at].right) > 1000;
                other = other || (left ? steps[at].right : steps[at].left) > 1000;
            }
            EXPECT_TRUE(heard);
            EXPECT_FALSE(other);
        };
        // The update that starts a voice counts as playing; the pause before B counts from the
        // update in which A fell silent.
        EXPECT_EQ(silentRun(), c.pauseFrames - static_cast<int>(c.frames));
        playingRun(true);
        EXPECT_EQ(silentRun(), c.pauseFrames);
        playingRun(false);
        silentRun();
        EXPECT_EQ(at, steps.size()) << "nothing after the last voice";
        EXPECT_FALSE(player.IsActive());
    }
}

TEST_F(MessageVoicePlayerTest, StopInThePausePlaysNothing) {
    MessageVoicePlayer player;
    ASSERT_TRUE(player.Play("@va01.@vb01."));
    Updates(player, 1, 5);
    player.Stop();
    for (const Step& step : Updates(player, 1, 60)) {
        EXPECT_FALSE(step.playing);
        EXPECT_LT(std::max(step.left, step.right), 100);
    }
    EXPECT_FALSE(player.IsActive());
    EXPECT_TRUE(player.GetVoices().empty());
}

TEST_F(MessageVoicePlayerTest, ATextWithoutVoicesLeavesThePlayingOneAlone) {
    MessageVoicePlayer player;
    ASSERT_TRUE(player.Play("@va01."));
    Updates(player, 1, 10);
    ASSERT_TRUE(player.IsPlaying());
    EXPECT_FALSE(player.Play("@r声のない行。"));
    const Step step = Update(player, 1);
    EXPECT_TRUE(step.playing);
    EXPECT_GT(step.left, 1000);
    // A text with a voice replaces it at once, and its own voice waits for its pause.
    ASSERT_TRUE(player.Play("@vb01."));
    const std::vector<Step> next = Updates(player, 1, 9);
    EXPECT_FALSE(next.back().playing);
    EXPECT_LT(next.back().left, 100);
}

TEST_F(MessageVoicePlayerTest, SwitchedOffCharactersStaySilent) {
    g_saveData->config.voiceMask = ~1u;  // a's character off
    MessageVoicePlayer player;
    ASSERT_TRUE(player.Play("@va01.@vb01."));
    int left = 0, right = 0;
    for (const Step& step : Updates(player, 1, 60)) {
        left = std::max(left, step.left);
        right = std::max(right, step.right);
    }
    EXPECT_LT(left, 100);
    EXPECT_GT(right, 1000);
}

TEST_F(MessageVoicePlayerTest, TheVolumeMarkScalesEveryLaterVoice) {
    auto loudest = [&](const char* text) {
        MessageVoicePlayer player;
        EXPECT_TRUE(player.Play(text));
        int left = 0, right = 0;
        for (const Step& step : Updates(player, 1, 60)) {
            left = std::max(left, step.left);
            right = std::max(right, step.right);
        }
        return std::vector<int>{left, right};
    };
    const std::vector<int> full = loudest("@va01.@vb01.");
    const std::vector<int> half = loudest("@o50.@va01.@vb01.");
    for (int side : {0, 1}) {
        SCOPED_TRACE(side);
        ASSERT_GT(full[side], 1000);
        EXPECT_NEAR(static_cast<double>(half[side]) / full[side], 0.5, 0.05);
    }
}

}  // namespace
}  // namespace rinto::test
