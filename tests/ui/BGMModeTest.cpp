// The music room over a small scenario and short pieces on the null audio device: the list's
// geometry, what is playable, the controls, the end of a piece with and without repeat, a piece
// that cannot be played, the fling and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ExtrasFixture.h"
#include "SysSeWriter.h"
#include "host/audio/NullAudioDevice.h"
#include "sound/Audio.h"
#include "sound/BGMPlayer.h"
#include "sound/OggFixture.h"
#include "sound/StreamSound.h"
#include "sound/SystemSound.h"
#include "ui/BGMMode.h"
#include "ui/OmakeMode.h"

namespace rinto::test {
namespace {

// Drives the music room frame by frame with audio time moved by hand, so the end of a piece falls
// on a countable frame instead of depending on the clock. A test calls MakeScenario first, which
// writes the script, the heard marks and the piece files, and then Make, which builds the room on
// top of them. Taps go straight into the room's touch handlers, so their effect can be read at
// once. Tests that wait for music advance with Step; those about scrolling need only Frame.
constexpr unsigned kRate = 48000;
// Piece i of the test scenarios is "/bgm/mI.ogg"; the plate of entry i plays music i.
constexpr int kPieceFrames = 12;

class BGMModeTest : public ExtrasFixture {
protected:
    // The order matters: the audio system has to run before the sound bank and the music player
    // are created on it, and TearDown undoes this in reverse.
    void SetUp() override {
        ExtrasFixture::SetUp();
        auto device = std::make_unique<host::NullAudioDevice>();
        // Audio takes over the device in the next call, so the plain pointer is fetched first. It
        // owns nothing and serves only to advance the mix in Step.
        device_ = device.get();
        ASSERT_TRUE(Audio::Initialize(std::move(device)));
        // Ten seconds of error sound: no play of it ends while a test runs, so the voices count
        // the plays.
        tool::SysSeWriter::Sound sound;
        sound.name = SYSSE_ERROR;
        sound.channels = 1;
        sound.rate = kRate;
        // 48000 × 10 = 480000 samples, all zero: the sound is silent but still occupies a voice
        // while it plays.
        sound.samples.assign(kRate * 10, 0);
        std::vector<uint8_t> bank;
        std::string error;
        ASSERT_TRUE(tool::SysSeWriter::Build({sound}, &bank, &error)) << error;
        g_sysSound = std::make_unique<SystemSound>(bank.data(), static_cast<unsigned>(bank.size()));
        g_bgmPlayer = std::make_unique<BGMPlayer>();
    }
    // The scene goes first, then the music player and the system sound, and only then the audio
    // they play through.
    void TearDown() override {
        scene_.reset();
        g_bgmPlayer.reset();
        g_sysSound.reset();
        Audio::Finalize();
        ExtrasFixture::TearDown();
    }

    // `entries` plates; `heard` are marked in the save data, `mounted` have a file.
    void MakeScenario(int entries, const std::set<int>& heard, const std::set<int>& mounted,
                      int pieceFrames = kPieceFrames) {
        tool::snr::SnrWriter writer;
        writer.Emit8(0);
        std::map<std::string, std::vector<uint8_t>> files;
        // The default 12 frames give 48000 × 12 / 60 = 9600 samples, 600 frames give ten seconds.
        // All mounted pieces share these bytes, so tests tell them apart by entry number, not by
        // sound.
        const std::vector<uint8_t> piece =
            SidedTone(0, kRate * static_cast<unsigned>(pieceFrames) / 60, kRate);
        for (int i = 0; i < entries; ++i) {
            const std::string name = "m" + std::to_string(i);
            writer.AddMusic(name, name, -1);
            // Entry 1 gets the title number -5 to exercise the clamp to 0; the other entries use
            // their own index.
            writer.AddMusicRoom(i, i == 1 ? -5 : i, 0);
            if (mounted.count(i)) files["/bgm/" + name + ".ogg"] = piece;
        }
        LoadScript(writer);
        // The flags are indexed by music number, which here equals the entry number. Heard and
        // mounted are independent, so a piece can be unlocked without having a file.
        for (int i : heard) AchieveData::Mark(g_saveData->achieve.musicFlags, static_cast<u32>(i));
        if (!files.empty()) Mount(files);
    }
    BGMMode& Make() {
        // The new room is constructed before the assignment destroys the previous one, so for a
        // moment both exist when a test calls Make repeatedly.
        scene_ = std::make_unique<BGMMode>();
        return Room();
    }
    // The cast is unchecked and valid only after Make has put a BGMMode into scene_.
    BGMMode& Room() { return static_cast<BGMMode&>(*scene_); }
    // One frame of the application with its sound: the scene, the music player, then 1/60 s
    // mixed once every stream is fed.
    void Step() {
        Frame();
        g_bgmPlayer->Update(1);
        // Waiting for the buffers keeps the results independent of how fast the streams are
        // decoded. The 20 seconds are only a bound for a stream that hangs.
        EXPECT_TRUE(StreamSound::WaitAllBuffered(std::chrono::seconds(20)));
        // 48000 / 60 = 800 samples per step, so a piece of 9600 samples takes 12 steps.
        device_->Advance(kRate / 60, nullptr);
    }
    // The bank from SetUp contains the error sound alone, so a playing voice can only be an error.
    size_t Errors() const { return g_sysSound->GetPlayingCount(); }
    // The CTRL_ values double as positions from left to right: index 2 is tapped at x = 8 + 444 +
    // 100 = 552. A failed ASSERT leaves only this helper; the calling test goes on.
    void TapCtrl(int index) {
        BGMMode& room = Room();
        const int x = 8 + 222 * index + 100;
        ASSERT_TRUE(room.OnBegin(nullptr, x, 1030));
        room.OnTap(nullptr, x, 1030);
        room.OnEnd(nullptr);
    }
    // Plates lie in two columns, and the scroll position is subtracted to hit the plate where it
    // is now. Entry 3 without scrolling: x = 72 + 870 + 400 = 1342, y = 176 + 136 + 60 = 372. The
    // plate has to be in view.
    void TapPlate(int entry) {
        BGMMode& room = Room();
        const int x = 72 + 870 * (entry % 2) + 400;
        const int y = static_cast<int>(176 + 136 * (entry / 2) + 60 - room.GetScroll());
        ASSERT_TRUE(room.OnBegin(nullptr, x, y));
        room.OnTap(nullptr, x, y);
        room.OnEnd(nullptr);
    }
    // Steps until the room plays `entry` again after something else, at most `limit` frames.
    int FramesUntilPlaying(int entry, int limit) {
        // A step comes before each check, so the result is at least 1 even if the entry is playing
        // already. When the limit runs out the result is -1, which fails the callers' comparisons.
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (Room().GetPlaying() == entry) return i;
        }
        return -1;
    }

    host::NullAudioDevice* device_ = nullptr;
};

TEST_F(BGMModeTest, TheListScrollsByWholeRowsAndShowsItsBarOnlyWhenItOverflows) {
    struct Case {
        int entries;
        float content;
        float range;
        bool bar;
    };
    // Two plates share a row of 136, and the last row has no gap of 16 below it: 13 entries make 7
    // rows, 7 × 136 - 16 = 936, which exceeds the window of 792 by 144. With 10 entries, 664 fits
    // and the range is 0; an empty list gives -16, and its range must not turn negative.
    const Case cases[] = {{13, 936, 144, true}, {11, 800, 8, true}, {10, 664, 0, false}, {0, -16, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries");
        MakeScenario(c.entries, {}, {});
        BGMMode& room = Make();
        EXPECT_FLOAT_EQ(room.GetContentLength(), c.content);
        EXPECT_FLOAT_EQ(room.GetScrollMax(), c.range);
        EXPECT_EQ(room.IsScrollBarShown(), c.bar);
        // 1000 is beyond the range of every case, so this checks the clamp at the end.
        room.Scroll(1000);
        EXPECT_FLOAT_EQ(room.GetScroll(), c.range);
    }
}

TEST_F(BGMModeTest, TheFocusStaysInViewAndChangeFocusScrollsToItsRow) {
    MakeScenario(30, {}, {});
    BGMMode& room = Make();
    // At 300 row 2 (272 to 392) is cut off at the top, so the focus moves down its column to row
    // 3, which begins at 408: entry 6.
    room.Scroll(300);
    EXPECT_EQ(room.GetFocus(), 6) << "rows 0 ... 2 went out above";
    room.Scroll(-300);
    EXPECT_EQ(room.GetFocus(), 6) << "still in view at the top";
    struct Case {
        int entry;
        float position, y;
    };
    // Rows are 136 apart, plates 120 high, the window 792.
    const Case cases[] = {{0, 300, 0},    {6, 300, 300}, {13, 300, 300},
                          {17, 300, 416}, {21, 0, 688},  {20, 1000, 1000}};
    // A row in full view leaves the position alone, one above is aligned to the top and one below
    // to the bottom. Entry 17 is in row 8, from 1088 to 1208, so 1208 - 792 = 416; entry 21 is in
    // row 10 and gives 1480 - 792 = 688.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry << " at " << c.position);
        EXPECT_FLOAT_EQ(room.CalcY(c.entry, c.position), c.y);
    }
    room.ChangeFocus(21);
    // The scroll is given four frames to arrive before its position is compared.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_FLOAT_EQ(room.GetScroll(), 688);
    EXPECT_EQ(room.GetFocus(), 21);
    room.ChangeFocus(30);
    EXPECT_EQ(room.GetFocus(), 21) << "past the last entry is ignored";
}

TEST_F(BGMModeTest, WithNothingHeardEveryPlateIsLockedAndTheControlsDoNothing) {
    // Every piece has a file, so the locks can come only from the missing heard marks.
    MakeScenario(5, {}, {0, 1, 2, 3, 4});
    BGMMode& room = Make();
    EXPECT_EQ(room.GetCurrent(), -1);
    EXPECT_TRUE(room.GetAvailable().empty());
    for (const BGMMode::Entry& entry : room.GetEntries()) {
        EXPECT_FALSE(entry.available);
        EXPECT_EQ(entry.titleImage, 0);
    }
    for (int ctrl : {BGMMode::CTRL_PREV, BGMMode::CTRL_PLAY, BGMMode::CTRL_NEXT, BGMMode::CTRL_STOP})
        TapCtrl(ctrl);
    EXPECT_EQ(room.GetCurrent(), -1);
    EXPECT_EQ(room.GetPlaying(), -1);
    EXPECT_EQ(Errors(), 0u) << "the play control is silent without a current piece";
    // A locked plate still takes the focus, but it answers with the error sound instead of
    // playing.
    TapPlate(3);
    EXPECT_EQ(room.GetFocus(), 3);
    EXPECT_EQ(room.GetPlaying(), -1);
    EXPECT_EQ(Errors(), 1u) << "a locked plate";
}

TEST_F(BGMModeTest, PlatesPlayOnceHeardAndTheOneThatPlaysIsNotStartedAgain) {
    // Pieces of 600 frames outlast the steps below, so no automatic change to the next piece
    // interferes.
    MakeScenario(6, {1, 2, 4}, {1, 2, 4}, 600);
    BGMMode& room = Make();
    ASSERT_TRUE(RunUntil([&] { return room.IsStarted(); }));
    EXPECT_EQ(room.GetAvailable(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(room.GetCurrent(), 1);
    EXPECT_EQ(room.GetEntries()[1].titleImage, 0) << "a negative title number is clamped";
    EXPECT_EQ(room.GetEntries()[4].titleImage, 4);
    // Next and previous while nothing plays only move the marker, wrapping round.
    struct Move {
        int ctrl;
        int current;
    };
    // Only 1, 2 and 4 are heard, so 3 is stepped over. Next from 4 wraps to 1, and previous from 1
    // wraps to 4.
    const Move moves[] = {{BGMMode::CTRL_NEXT, 2},
                          {BGMMode::CTRL_NEXT, 4},
                          {BGMMode::CTRL_NEXT, 1},
                          {BGMMode::CTRL_PREV, 4},
                          {BGMMode::CTRL_PREV, 2}};
    for (const Move& m : moves) {
        TapCtrl(m.ctrl);
        EXPECT_EQ(room.GetCurrent(), m.current);
        EXPECT_EQ(room.GetPlaying(), -1);
    }
    TapPlate(4);
    EXPECT_EQ(room.GetPlaying(), 4);
    EXPECT_EQ(room.GetCurrent(), 4);
    EXPECT_TRUE(room.IsLit(BGMMode::CTRL_PLAY));
    EXPECT_FALSE(room.IsLit(BGMMode::CTRL_STOP));
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_EQ(room.GetPlaying(), 4);
    const float marquee = room.GetMarquee();
    EXPECT_GT(marquee, 0) << "the strip runs once the flash is over";
    // The focus is moved away so that the tap lands on a plate that plays but is not focused. No
    // frame runs in between, so the strip's position must match exactly.
    room.SetFocus(0);
    TapPlate(4);
    EXPECT_FALSE(room.GetFlash().IsMoving()) << "no second flash";
    EXPECT_FLOAT_EQ(room.GetMarquee(), marquee) << "nor a restart of the strip";
    // Stopping leaves the current piece at 4, which is what the play control starts again below.
    TapCtrl(BGMMode::CTRL_STOP);
    EXPECT_EQ(room.GetPlaying(), -1);
    EXPECT_TRUE(room.IsLit(BGMMode::CTRL_STOP));
    TapCtrl(BGMMode::CTRL_PLAY);
    EXPECT_EQ(room.GetPlaying(), 4) << "play starts the current piece";
}

TEST_F(BGMModeTest, AtTheEndOfAPieceTheNextHeardOnePlaysOrTheSameWithRepeatOne) {
    MakeScenario(5, {0, 2, 3}, {0, 2, 3});
    BGMMode& room = Make();
    ASSERT_TRUE(RunUntil([&] { return room.IsStarted(); }));
    // The heard pieces form the ring 2, 3, 0. Each wait must exceed 12 frames, which shows that
    // the piece before was played out and not skipped.
    room.Play(2);
    // Each piece lasts 12 frames; loading and the end take a few more.
    EXPECT_GT(FramesUntilPlaying(3, 600), kPieceFrames);
    EXPECT_GT(FramesUntilPlaying(0, 600), kPieceFrames) << "after the last, the first";
    TapCtrl(BGMMode::CTRL_REPEAT);
    EXPECT_TRUE(room.IsLit(BGMMode::CTRL_REPEAT));
    // 120 steps are ten times the length of a piece, so its end is passed repeatedly while repeat
    // is on.
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_EQ(room.GetPlaying(), 0) << "repeat one keeps it";
    EXPECT_EQ(room.GetCurrent(), 0);
    TapCtrl(BGMMode::CTRL_REPEAT);
    EXPECT_GT(FramesUntilPlaying(2, 600), 0);
}

TEST_F(BGMModeTest, APieceThatCannotBePlayedIsSkippedAndLoggedOnce) {
    // Heard, but piece 1 has no file.
    MakeScenario(3, {0, 1, 2}, {0, 2});
    BGMMode& room = Make();
    ASSERT_TRUE(RunUntil([&] { return room.IsStarted(); }));
    room.Play(1);
    EXPECT_GT(FramesUntilPlaying(2, 600), 0);
    EXPECT_GT(FramesUntilPlaying(0, 600), 0);
    int frames = 0;
    // The loop ends at the first change away from 0. If piece 1 were tried again, it would show up
    // here as playing and fail the check for 2.
    while (room.GetPlaying() == 0 && frames < 600) {
        Step();
        ++frames;
    }
    EXPECT_EQ(room.GetPlaying(), 2) << "the missing one is not asked for again";
}

TEST_F(BGMModeTest, WhenNoHeardPieceCanBePlayedTheRoomFallsSilent) {
    MakeScenario(2, {0, 1}, {});
    BGMMode& room = Make();
    ASSERT_TRUE(RunUntil([&] { return room.IsStarted(); }));
    room.Play(0);
    // Both pieces are heard but neither has a file: 0 fails, then 1, and with nothing left to try
    // the room must stop instead of going round forever.
    for (int i = 0; i < 30 && room.GetPlaying() >= 0; ++i) Step();
    EXPECT_EQ(room.GetPlaying(), -1);
    EXPECT_TRUE(room.IsLit(BGMMode::CTRL_STOP));
}

TEST_F(BGMModeTest, AFlingOfFortyScrollsLessEachFrameAndStops) {
    MakeScenario(30, {}, {});
    BGMMode& room = Make();
    ASSERT_TRUE(RunUntil([&] { return room.IsStarted(); }));
    ASSERT_TRUE(room.OnBegin(nullptr, 500, 500));
    // A negative vertical speed is a finger moving up, which increases the scroll position.
    room.OnFling(nullptr, 0, -40);
    room.OnEnd(nullptr);
    std::vector<float> steps;
    float last = room.GetScroll();
    int frames = 0;
    // The frame limit keeps the test from hanging if the velocity never reaches zero.
    while (room.GetVelocity() != 0 && frames < 1000) {
        Frame();
        steps.push_back(room.GetScroll() - last);
        last = room.GetScroll();
        ++frames;
    }
    ASSERT_GE(steps.size(), 3u);
    EXPECT_FLOAT_EQ(steps[0], 40);
    EXPECT_FLOAT_EQ(steps[1], 38);
    EXPECT_NEAR(steps[2], 36.1f, 1e-4);
    // 40 × 0.95^n falls below 0.1 after 117 frames.
    EXPECT_EQ(frames, static_cast<int>(std::ceil(std::log(0.1 / 40) / std::log(0.95))));
    // The sum of the geometric series: 40 × (1 - 0.95^117) / 0.05 is about 798. The 30 entries can
    // scroll 15 × 136 - 16 - 792 = 1232, so the end of the list does not cut the fling short.
    EXPECT_NEAR(room.GetScroll(), 40 * (1 - std::pow(0.95, frames)) / 0.05, 0.5);
}

TEST_F(BGMModeTest, LeavingStopsTheMusicAndReturnsToTheMusicPanel) {
    MakeScenario(3, {0}, {0});
    BGMMode& room = Make();
    ASSERT_TRUE(RunUntil([&] { return room.IsStarted(); }));
    Press(host::Key::Escape);
    Frame();
    EXPECT_TRUE(room.IsExiting());
    ASSERT_TRUE(g_nextScene);
    // g_nextScene is a factory; the scene it creates belongs to the test and is released at its
    // end.
    std::unique_ptr<Scene> hub(g_nextScene());
    auto* omake = dynamic_cast<OmakeMode*>(hub.get());
    ASSERT_NE(omake, nullptr);
    EXPECT_EQ(omake->GetCursor(), OmakeMode::TYPE_MUSIC);
}

}  // namespace
}  // namespace rinto::test
