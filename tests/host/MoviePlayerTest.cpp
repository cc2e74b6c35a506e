/*
 * Plays short test movies into a GL texture with a clock that the test moves by hand, so pictures,
 * pauses, sound and failures can be checked update by update. Each picture carries a number that
 * can be read back from its pixels. A step moves the clock, asks for a new picture and then takes
 * the sound for that update. The clock and texture are shared by all players made within one test.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/movie/MoviePlayer.h"
#include "sound/MovieFixture.h"
#include "support/GLTest.h"

namespace host {
namespace {

using rinto::test::ManualMovieClock;
using rinto::test::ReadTexture;
using rinto::test::TestMovies;
using rinto::test::WholeView;
using rinto::tool::CounterMovie;

class MoviePlayerTest : public rinto::test::GLTest {
protected:
    void SetUp() override {
        // The base class goes first, as glGenTextures needs a current GL context.
        GLTest::SetUp();
        glGenTextures(1, &texture_);
        clock_ = std::make_shared<ManualMovieClock>();
    }
    void TearDown() override {
        // The player goes before the texture it was told to draw into.
        player_.reset();
        glDeleteTextures(1, &texture_);
    }

    MoviePlayer& Make(const MoviePlayer::Source& source) {
        MoviePlayer::Options options;
        options.texture = texture_;
        options.external = false;
        options.clock = clock_;
        // Replaces the previous player, so a reference from an earlier call is dead after this
        // one. The clock is not reset: a second player starts with it already advanced.
        player_ = MoviePlayer::Create(source, options);
        return *player_;
    }

    // The number the texture shows, -1 when unreadable or not upright.
    int Shown() {
        const std::vector<uint8_t> rgba = ReadTexture(texture_, TestMovies::kWidth, TestMovies::kHeight);
        const CounterMovie::View view = WholeView(rgba, TestMovies::kWidth, TestMovies::kHeight);
        return CounterMovie::IsUpright(view) ? CounterMovie::ReadCounter(view) : -1;
    }

    // One 60 Hz update: the clock moves, the texture is asked for, and a mixer's worth of sound
    // is taken. Returns whether a new picture came.
    bool Step(std::vector<int16_t>* heard = nullptr) {
        clock_->Tick();
        float matrix[16];
        const bool fresh = player_->UpdateTexture(matrix);
        // 800 frames at 60 updates a second make 48000 a second. A frame is a left and a right
        // sample, hence the doubled size.
        int16_t sound[800 * 2];
        const unsigned got = player_->ReadAudio(sound, 800);
        // Only what was delivered is kept; a short read adds fewer than 800 frames and no padding.
        if (heard) heard->insert(heard->end(), sound, sound + got * 2);
        return fresh;
    }

    // Loudness of a stretch of interleaved stereo, where 1.0 is a constant full-scale signal. The
    // sum is divided by the length asked for, so frames beyond the end of the samples count as
    // silence.
    static double Rms(const std::vector<int16_t>& samples, size_t firstFrame, size_t frames) {
        double sum = 0;
        for (size_t i = firstFrame * 2; i < (firstFrame + frames) * 2 && i < samples.size(); ++i) {
            sum += double(samples[i]) * samples[i];
        }
        return std::sqrt(sum / double(frames * 2)) / 32767.0;
    }

    GLuint texture_ = 0;
    std::shared_ptr<ManualMovieClock> clock_;
    std::unique_ptr<MoviePlayer> player_;
};

TEST_F(MoviePlayerTest, ThirtyFramesASecondAtSixtyUpdatesGiveANewUprightPictureEveryOtherUpdate) {
    MoviePlayer& player = Make(TestMovies::Get().Packed());
    // Asked for before it can have prepared: it plays once ready.
    player.Start();
    EXPECT_TRUE(player.IsPlaying());
    float matrix[16];
    ASSERT_TRUE(player.UpdateTexture(matrix));
    EXPECT_EQ(Shown(), 0);
    // Column by column this maps y to 1 - y, so 0 becomes 1 and 1 becomes 0, and leaves x alone.
    const float flip[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], flip[i]) << i;
    int size[2] = {};
    player.GetVideoSize(size);
    EXPECT_EQ(size[0], TestMovies::kWidth);
    EXPECT_EQ(size[1], TestMovies::kHeight);
    for (int update = 1; update < 40; ++update) {
        SCOPED_TRACE(update);
        const bool fresh = Step();
        // A picture lasts 33.3 ms and an update 16.7 ms: update 2 brings picture 1, update 3
        // nothing, update 4 picture 2.
        EXPECT_EQ(fresh, update % 2 == 0);
        if (fresh) {
            EXPECT_EQ(Shown(), update / 2);
        }
        // Whole milliseconds, rounded down: update 5 is at 83.
        EXPECT_EQ(player.GetTime(), update * 1000 / 60);
    }
}

TEST_F(MoviePlayerTest, SuspendOrStopHoldsTheClockAndPlayGoesOnInPlace) {
    // Both ways of pausing go through the same steps. They differ in one point: a suspended player
    // still reports that it is playing, a stopped one does not.
    struct Case {
        const char* name;
        void (MoviePlayer::*hold)();
        void (MoviePlayer::*release)();
        bool playingWhileHeld;
    } cases[] = {
        {"suspend", &MoviePlayer::Suspend, &MoviePlayer::Resume, true},
        {"stop", &MoviePlayer::Stop, &MoviePlayer::Start, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoviePlayer& player = Make(TestMovies::Get().Packed());
        player.Start();
        // Twenty updates end at 333 ms with picture 10 on the texture.
        for (int update = 0; update < 20; ++update) Step();
        const int64_t before = player.GetTime();
        const int shown = Shown();
        (player.*c.hold)();
        std::vector<int16_t> heard;
        int fresh = 0;
        // The clock runs on for two seconds, as long as the whole movie, so a player that kept
        // following it would have reached the end.
        for (int update = 0; update < 120; ++update) fresh += Step(&heard);
        EXPECT_EQ(fresh, 0);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(player.GetTime(), before);
        EXPECT_EQ(player.IsPlaying(), c.playingWhileHeld);
        (player.*c.release)();
        EXPECT_TRUE(player.IsPlaying());
        // Update 21 falls in the middle of picture 10, so its result is not checked. Update 22
        // brings picture 11 at 366 ms, which is 33 after the pause began.
        Step();
        ASSERT_TRUE(Step());
        EXPECT_EQ(Shown(), shown + 1);
        EXPECT_EQ(player.GetTime(), before + 33);
    }
}

TEST_F(MoviePlayerTest, PlaysEveryPictureAndTheToneToTheEndThenStops) {
    MoviePlayer& player = Make(TestMovies::Get().Packed());
    player.Start();
    std::vector<int16_t> heard;
    std::vector<int> shown;
    int updates = 0;
    // The limit of 400 ends the loop if the player never stops by itself.
    for (; player.IsPlaying() && updates < 400; ++updates) {
        if (Step(&heard)) shown.push_back(Shown());
    }
    EXPECT_FALSE(player.IsPlaying());
    ASSERT_EQ(shown.size(), size_t(TestMovies::kSeconds * TestMovies::kFramesPerSecond));
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], int(i));
    // The pictures last 2 s; the encoded sound may run a frame of AAC longer.
    EXPECT_GE(player.GetTime(), 2000);
    EXPECT_LT(player.GetTime(), 2050);
    // Two seconds are 120 updates, and the few extra leave room for the longer sound.
    EXPECT_GE(updates, 120);
    EXPECT_LE(updates, 124);

    // Heard as it was made: the gap at each second's start, the tone at its level in between.
    const size_t rate = MoviePlayer::kSoundRate;
    ASSERT_GE(heard.size() / 2, 2 * rate - 2048);
    const double toneRms = CounterMovie::kToneAmplitude / std::sqrt(2.0);
    for (size_t second : {size_t(0), size_t(1)}) {
        SCOPED_TRACE(second);
        // Silence is measured from 0.02 to 0.07 s into each second and the tone from 0.2 to 0.7 s,
        // clear of the change between them.
        EXPECT_LT(Rms(heard, second * rate + rate / 50, rate / 20), 0.02);
        EXPECT_NEAR(Rms(heard, second * rate + rate / 5, rate / 2), toneRms, toneRms * 0.05);
    }
    // A finished movie gives nothing more.
    float matrix[16];
    EXPECT_FALSE(player.UpdateTexture(matrix));
}

TEST_F(MoviePlayerTest, MissingOrDamagedMoviesEndCleanly) {
    const TestMovies& movies = TestMovies::Get();
    // Only the half file may yield pictures, but every source has to end by itself.
    struct Case {
        const char* name;
        MoviePlayer::Source source;
        bool somePictures;
    } cases[] = {
        {"no path", {}, false},
        {"missing file", {movies.counter + ".none", 0, 1000}, false},
        {"noise", TestMovies::Whole(movies.noise), false},
        {"header only", TestMovies::Whole(movies.header), false},
        {"range outside the file", {movies.pack, 1u << 30, 5000}, false},
        {"first half", TestMovies::Whole(movies.half), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoviePlayer& player = Make(c.source);
        player.Start();
        int pictures = 0;
        // 200 updates are over three seconds, longer than the intact movie, so a player still
        // running afterwards has failed to notice the end.
        for (int update = 0; update < 200 && player.IsPlaying(); ++update) pictures += Step();
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_FALSE(player.IsPreparing());
        EXPECT_EQ(pictures > 0, c.somePictures);
        int16_t sound[64];
        EXPECT_EQ(player.ReadAudio(sound, 32), 0u);
    }
}

}  // namespace
}  // namespace host
