// The title scene without archives (no pictures, no mask): the two ways it opens, the "start"
// prompt, the menu's one input task across sub-menus, taps that choose nothing, the keys, the
// close into a new story, and the debug corner of test builds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InputSteps.h"
#include "SystemSoundProbe.h"
#include "app/Application.h"
#include "app/TouchFixture.h"
#include "base/Settings.h"
#include "graphics/RenderFixture.h"
#include "host/AppServices.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "snr/SnrWriter.h"
#include "support/TempDir.h"
#include "ui/Title.h"

namespace rinto::test {
namespace {

// Banner and button centres, logical units.
const Point kNewGame(1408, 788);
// Banners count leftwards from new game at 0, so a tap here puts the cursor on 2.
const Point kConfig(1080, 788);
const Point kExtras(520, 764);

class TitleTest : public RenderFixture {
protected:
    // The base comes first because the render texture needs its graphics context, and the save
    // data has to be there before a test makes a title.
    void SetUp() override {
        RenderFixture::SetUp();
        g_saveData = std::make_unique<SaveData>();
        target_ = std::make_unique<RenderTexture>(480, 270);
    }
    void TearDown() override {
        // The title goes first, while the save data, the script and the graphics context it may
        // use still exist. The target is a graphics object as well, so it goes before the base's
        // tear-down. Clearing the overrides and the next scene keeps one test from reaching into
        // another.
        title_.reset();
        Settings::ResetOverrides();
        g_nextScene = nullptr;
        g_saveData.reset();
        g_script.reset();
        target_.reset();
        RenderFixture::TearDown();
    }

    void Make(int item, bool testBuild = false) {
        // The services are set before the title is built, so it finds this test's folder and build
        // kind. A failed ASSERT leaves only this method: the test goes on with the title it had,
        // or with null.
        ASSERT_TRUE(host::AppServices::Configure(dir_.path().string(), testBuild));
        title_ = std::make_unique<Title>(item);
    }
    // One frame of the application: update, then draw into the frame target.
    void Frame() {
        // Input goes first so that this frame's update sees it. Binding the default framebuffer
        // and resetting the state afterwards gives every frame the same start.
        touch_.Frame(16);
        title_->Update(1);
        BindTarget(*target_);
        title_->Render();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ResetState();
        ++frames_;
    }
    // Frames until `done`, at most `limit`; false when it never came.
    template <class Done>
    bool RunUntil(Done done, int limit = 400) {
        // The condition is asked before each frame and once more at the end, so one that already
        // holds costs no frame, and one that comes true in the last allowed frame still counts. It
        // may be called twice for the same frame, so a condition with side effects has to bear
        // that.
        for (int i = 0; i < limit && !done(); ++i) Frame();
        return done();
    }
    // All three are needed: the input task may be there while the banners still slide, and a menu
    // that went out for a sub-menu is not ready either.
    bool MenuReady() {
        return title_->GetMainCount() == 1 && !title_->IsMenuMoving() && !title_->IsMenuOut();
    }
    void Tap(const Point& p) {
        // The helper is handed Frame as its step, so the frames it takes are full ones and count
        // in frames_.
        TapAt(touch_, p, [this] { Frame(); });
    }
    void Press(host::Key key) {
        PressKey(touch_, key, [this] { Frame(); });
    }

    TempDir dir_{"rinto-title"};
    TouchDriver touch_;
    std::unique_ptr<Title> title_;
    std::unique_ptr<RenderTexture> target_;
    int frames_ = 0;
};

TEST_F(TitleTest, AFreshTitleDissolvesPlainlyAndAMenuTitleAlongTheMask) {
    struct Case {
        const char* name;
        int item;
        // Frames of the dissolve, after the frame the files are first asked for.
        int dissolve;
        int cursor;
        float logo;
    };
    // Item numbers and cursor places are different scales: ITEM_EXTRAS puts the cursor on 4,
    // whereas the item number 4 is not in the menu and gives 0. The fresh title has no cursor yet,
    // hence -1.
    const Case cases[] = {
        {"fresh: the prompt comes, the menu waits below", -1, 40, -1, Title::kLogoStart},
        {"on the extras: the menu is there at once", Title::ITEM_EXTRAS, 30, 4, Title::kLogoMenu},
        {"an item the menu lacks puts the cursor first", 4, 30, 0, Title::kLogoMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.item);
        frames_ = 0;
        ASSERT_TRUE(RunUntil([&] { return title_->IsStarted(); }));
        // One frame is taken off for the one that first asks for the files; the rest is the
        // dissolve.
        EXPECT_EQ(frames_ - 1, c.dissolve);
        EXPECT_EQ(title_->GetCursor(), c.cursor);
        EXPECT_FLOAT_EQ(title_->GetLogoTop(), c.logo);
        const float slide = title_->GetItems()[0].slide.GetCurrentPos();
        EXPECT_FLOAT_EQ(slide, c.item < 0 ? Title::kHiddenSlide : 0);
        // A fresh title is left out because its menu would not come without a tap, and the wait
        // would run to its limit.
        if (c.item >= 0) {
            ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
            EXPECT_TRUE(title_->IsDebugVisible());
        }
    }
}

TEST_F(TitleTest, TheStartPromptAnswersOneTapThenBringsTheMenuIn) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    Make(-1);
    ASSERT_TRUE(RunUntil([&] { return title_->IsStarted(); }));
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(title_->GetMainCount(), 0) << "the menu waits for the tap";
    Tap(Point(960, 600));
    EXPECT_EQ(decide.Plays(), 1u);
    // Five frames put the second tap and the Enter key inside the prompt's fade, where neither may
    // add a sound.
    for (int i = 0; i < 5; ++i) Frame();
    Tap(Point(960, 600));
    touch_.Key(host::Key::Enter, true);
    Frame();
    touch_.Key(host::Key::Enter, false);
    EXPECT_EQ(decide.Plays(), 1u) << "a second tap while it fades out is not heard";
    ASSERT_TRUE(RunUntil([&] { return MenuReady(); }, 120));
    EXPECT_EQ(title_->GetCursor(), 0);
    EXPECT_FLOAT_EQ(title_->GetLogoTop(), Title::kLogoMenu);
    // The target is checked and not the current position, as the light may still be growing when
    // the menu is ready.
    EXPECT_FLOAT_EQ(title_->GetItems()[0].highlight.GetTargetPos(), 1) << "the cursor's banner lights";
}

TEST_F(TitleTest, EnterStartsAsATapDoes) {
    Make(-1);
    ASSERT_TRUE(RunUntil([&] { return title_->IsStarted(); }));
    Frame();
    Press(host::Key::Enter);
    EXPECT_TRUE(RunUntil([&] { return MenuReady(); }, 120));
}

TEST_F(TitleTest, AfterASubMenuTheMenuKeepsOneInputTaskAndStillAnswersTaps) {
    SystemSoundProbe error(SYSSE_ERROR);
    Make(Title::ITEM_NEW_GAME);
    ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
    // Several rounds, because a task left behind by each return would add up.
    for (size_t round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        Tap(kConfig);
        EXPECT_TRUE(title_->IsMenuOut()) << "the tap was answered";
        EXPECT_EQ(title_->GetCursor(), 2);
        // The highest count over all frames of the return. The count at the end would miss a
        // second task that came and went on the way.
        int most = 0;
        ASSERT_TRUE(RunUntil([&] {
            most = std::max(most, title_->GetMainCount());
            return MenuReady();
        }));
        EXPECT_EQ(most, 1);
        // One error sound for each round, so the tap was handled once and not once per task.
        EXPECT_EQ(error.Plays(), round) << "no configuration menu yet";
    }
    // The callback of a menu that closed brings the menu back once more, without a second task.
    title_->ReturnMenu(1);
    ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
    EXPECT_EQ(title_->GetMainCount(), 1);
    // With 0 the banners must stay where they are, unlike the call with 1 above.
    title_->ReturnMenu(0);
    EXPECT_FALSE(title_->IsMenuMoving()) << "only a closed menu counts";
}

TEST_F(TitleTest, TapsThatChooseNothing) {
    Make(Title::ITEM_NEW_GAME);
    ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
    Tap(Point(960, 300));
    EXPECT_FALSE(title_->IsMenuOut()) << "a tap above the banners";
    Tap(Point(1400, 1040));
    EXPECT_FALSE(title_->IsMenuOut()) << "a tap on the part of a banner that is not for touching";

    // Held until the press shows, then slid off and released.
    touch_.Touch(host::TouchPhase::Began, 1408, 788);
    for (int i = 0; i < 12; ++i) Frame();
    // The reference points into the title's own items, so it holds as long as no new title is
    // made.
    const Title::MenuItem& banner = title_->GetItems()[0];
    EXPECT_FLOAT_EQ(banner.slide.GetTargetPos(), Title::kRaisedSlide) << "the pressed banner rises";
    // Only y changes: 900 is already below the part that answers, while x is still over the
    // banner.
    touch_.Touch(host::TouchPhase::Moved, 1408, 900);
    Frame();
    EXPECT_FLOAT_EQ(banner.slide.GetTargetPos(), 0) << "and sinks back when the finger slides off";
    touch_.Touch(host::TouchPhase::Ended, 1408, 900);
    // Time for the slide to settle, so that the current position can be compared and not just the
    // target.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FALSE(title_->IsMenuOut());
    EXPECT_FLOAT_EQ(banner.slide.GetCurrentPos(), 0);
}

TEST_F(TitleTest, LeftAndRightWalkTheBannersAndEnterChooses) {
    SystemSoundProbe move(SYSSE_MOVE);
    Make(Title::ITEM_NEW_GAME);
    ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
    Press(host::Key::Right);
    EXPECT_EQ(title_->GetCursor(), 0) << "new game is the rightmost";
    EXPECT_EQ(move.Plays(), 0u);
    // Six presses from 0 give four moves and four sounds; the last two find the cursor at its end,
    // where it neither wraps round nor plays.
    for (int i = 0; i < 6; ++i) Press(host::Key::Left);
    EXPECT_EQ(title_->GetCursor(), 4) << "the extras, leftmost";
    EXPECT_EQ(move.Plays(), 4u);
    Press(host::Key::Right);
    EXPECT_EQ(title_->GetCursor(), 3);
    EXPECT_FLOAT_EQ(title_->GetItems()[3].highlight.GetTargetPos(), 1);
    EXPECT_FLOAT_EQ(title_->GetItems()[4].highlight.GetTargetPos(), 0);
    Press(host::Key::Enter);
    EXPECT_TRUE(title_->IsMenuOut()) << "the name entry was chosen";
    EXPECT_TRUE(RunUntil([&] { return MenuReady(); })) << "there is none yet: back to the menu";
}

TEST_F(TitleTest, ANewStoryStartsOnceTheBandsHaveClosed) {
    Make(Title::ITEM_NEW_GAME);
    ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
    Tap(kNewGame);
    ASSERT_TRUE(RunUntil([&] { return title_->GetBands() > 0; }));
    // Counting starts in the first frame that shows the bands, so the time the menu takes to leave
    // is not part of the 120.
    const int closing = frames_;
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(g_nextScene); }));
    EXPECT_EQ(frames_ - closing, 120);
    EXPECT_FLOAT_EQ(title_->GetBands(), 1);
    EXPECT_FLOAT_EQ(title_->GetBlackFade(), 1);
    // The tap lands where the extras banner was, and with no input task left nothing may answer
    // it.
    Tap(kExtras);
    EXPECT_EQ(title_->GetMainCount(), 0) << "the menu is gone";
}

TEST_F(TitleTest, TheDebugCornerAnswersOnlyInTestBuilds) {
    for (const bool testBuild : {false, true}) {
        SCOPED_TRACE(testBuild ? "test build" : "release build");
        Make(Title::ITEM_NEW_GAME, testBuild);
        ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
        // The corner reaches x 399, and 400 is the first column outside. In a release build the
        // same points give -1.
        EXPECT_EQ(title_->GetTouchItem(10, 10), testBuild ? Title::kDebugCorner : -1);
        EXPECT_EQ(title_->GetTouchItem(399, 95), testBuild ? Title::kDebugCorner : -1);
        EXPECT_EQ(title_->GetTouchItem(400, 10), -1);
        Frame();
        // Taken after a settled frame, so the one task more after the tap can only come from the
        // tap.
        const size_t tasks = title_->GetTaskPool().TaskCount();
        Tap(Point(10, 10));
        Frame();
        EXPECT_EQ(title_->GetTaskPool().TaskCount(), tasks + (testBuild ? 1 : 0))
            << "the debug menu's dialog";
    }
}

TEST_F(TitleTest, TheDebugMenuClearsTheGameOrUnlocksTheExtras) {
    tool::snr::SnrWriter writer;
    writer.Emit8(0);
    writer.AddPicture("bg01", -1);
    writer.AddPicture("ev01", -1);
    writer.AddMusic("theme", "", 5);
    writer.AddWord("sakura", "桜", "春の花。");
    writer.AddWord("tsuki", "月", "夜の灯り。");
    const std::vector<uint8_t> bytes = writer.Build();
    // The counts below follow from this script: two pictures, a piece of music with the number 5,
    // and two words.
    g_script = std::make_unique<Script>(bytes.data(), static_cast<uint32_t>(bytes.size()));

    struct Case {
        const char* name;
        // Up presses from the cancel button, which the menu starts on.
        int ups;
        bool cleared;
        bool unlocked;
        bool story;
    };
    const Case cases[] = {
        {"cancel", 0, false, false, false},
        {"CG and music", 1, false, true, false},
        {"all clear", 2, true, false, false},
        {"test mode, with a folder of archives to mount again", 3, false, false, true},
    };
    // Developers' runs mount this folder instead of downloading.
    Settings::Override("asset-dir", dir_.path().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New save data for each case, or the values and flags set by one choice would still be
        // there for the next.
        g_saveData = std::make_unique<SaveData>();
        g_nextScene = nullptr;
        Make(Title::ITEM_NEW_GAME, true);
        ASSERT_TRUE(RunUntil([&] { return MenuReady(); }));
        Tap(Point(10, 10));
        // Lets the dialog finish opening before it gets keys.
        for (int i = 0; i < 15; ++i) Frame();
        for (int i = 0; i < c.ups; ++i) Press(host::Key::Up);
        Press(host::Key::Enter);
        for (int i = 0; i < 40; ++i) Frame();
        const SystemData& values = g_saveData->system;
        const AchieveData& achieve = g_saveData->achieve;
        // Both ends of a range and the first value after it are checked: the clear sets 0 and 119
        // but not 120, and the unlock sets 150 and 229 but not 230.
        EXPECT_EQ(values.GetValue(0) == 1 && values.GetValue(119) == 1 && values.GetValue(120) == 0,
                  c.cleared);
        // The test story gives no scene here yet, as 40 frames are too few for bands that take 120
        // to close.
        EXPECT_EQ(static_cast<bool>(g_nextScene), c.cleared) << "a fresh title after the clear";
        EXPECT_EQ(values.GetValue(150) == 1 && values.GetValue(229) == 1 && values.GetValue(230) == 0,
                  c.unlocked);
        EXPECT_EQ(AchieveData::IsMarked(achieve.pictureFlags, 1), c.unlocked);
        EXPECT_EQ(
            AchieveData::IsMarked(achieve.musicFlags, 0) && AchieveData::IsMarked(achieve.musicFlags, 5),
            c.unlocked);
        // Each word has two flags, met at twice its index and opened right after. The second word
        // has index 1, so 2 is its met flag and 3 its opened one.
        EXPECT_EQ(AchieveData::IsMarked(achieve.tipsFlags, 2), c.unlocked) << "the second word, met";
        EXPECT_FALSE(AchieveData::IsMarked(achieve.tipsFlags, 3)) << "opening a word stays the player's";
        EXPECT_EQ(title_->IsMenuOut(), c.story) << "the menu stays, unless a story starts";
        EXPECT_EQ(title_->GetBands() > 0, c.story) << "the bands close over the test story";
    }
}

TEST(TitleSparkleTest, FifteenFramesOfFourUpdatesEachCycleEverySixtyUpdates) {
    struct Case {
        long frameCount;
        int frame;
        float blend;
    };
    // The frame is the count divided by 4, modulo 15, and the blend is the remainder in quarters.
    // 57 gives frame 14 and a remainder of 1, so 0.25; 125 is two cycles of 60 and 5 more, so
    // frame 1 and again 0.25.
    const Case cases[] = {{0, 0, 0},       {3, 0, 0.75f}, {4, 1, 0},      {57, 14, 0.25f},
                          {59, 14, 0.75f}, {60, 0, 0},    {125, 1, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameCount);
        EXPECT_EQ(Title::SparkleFrame(c.frameCount), c.frame);
        EXPECT_FLOAT_EQ(Title::SparkleBlend(c.frameCount), c.blend);
    }
}

}  // namespace
}  // namespace rinto::test
