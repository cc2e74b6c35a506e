// The configuration menu as a whole: its list and groups, opening and leaving (and when leaving
// writes the save file), the reset question, the touch targets, the focus and the scroll (drag,
// fling, wheel, keys), the group titles pinned above the list, and a missing atlas.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ConfigMenuFixture.h"
#include "SystemSoundProbe.h"
#include "app/TouchEffect.h"
#include "support/ConfirmingAlert.h"
#include "ui/AlertDialog.h"
#include "ui/ButtonMenuItem.h"
#include "ui/SaveAlert.h"
#include "ui/SliderMenuItem.h"
#include "ui/SystemVoiceMenuItem.h"
#include "ui/VoiceMenuItem.h"

namespace rinto::test {
namespace {

// Runs the whole menu frame by frame and checks its layout, its life from opening to being killed,
// and how focus and scroll move together. Most tests open it with the fixture's helper, which
// returns once input is taken; those about opening or a missing atlas build it themselves.
// Positions in the list are fixed numbers here: 14 items over 1820 units, seen through a view of
// 732, so the scroll runs from 0 to 1088. The owner's callback is recorded, and a full close
// leaves 0 and then 1 in that record.
class ConfigMenuTest : public ConfigMenuFixture {};

// Item indices.
constexpr int kSystemVolume = 0;
constexpr int kBgmVolume = 1;
constexpr int kVoiceDucking = 4;
constexpr int kTextSpeed = 6;
constexpr int kVoices = 10;
constexpr int kLast = ConfigMenu::kItemCount - 1;

// The fields are set before Open because the items take their values when the menu is built.
// Fields left alone must show the defaults, such as 40 for the system volume.
TEST_F(ConfigMenuTest, FourteenItemsInFourGroupsEachStartingOnItsField) {
    Config().bgmVolume = 12;
    Config().keepVoice = 1;
    Config().windowOpacity = 33;
    Config().voiceMask = 0x5;
    Config().sysVoiceChar = 3;
    Config().touchEffect = 0;
    Open();
    // Items are 100 tall, except the voice cards with 340, and groups lie 60 apart: item 5 ends at
    // 600 and item 6 starts at 660; item 10 starts at 1120 and item 11 at 1460.
    const std::vector<int> tops = {0, 100, 200, 300, 400, 500, 660, 760, 860, 960, 1120, 1460, 1620, 1720};
    // Asserted first, so that the loop cannot index past the end of a shorter list.
    ASSERT_EQ(menu_->GetItems().size(), tops.size());
    for (size_t i = 0; i < tops.size(); ++i) EXPECT_EQ(menu_->GetItems()[i]->GetY(), tops[i]) << i;
    // Each entry is the group, the top of its first item and the bottom of its last: the third
    // runs from 1120 to 1120 + 340 + 100 = 1560.
    const std::vector<ConfigMenu::Header> groups = {
        {0, 0, 600}, {1, 660, 1060}, {2, 1120, 1560}, {3, 1620, 1820}};
    ASSERT_EQ(menu_->GetHeaders().size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(menu_->GetHeaders()[i].group, groups[i].group);
        EXPECT_EQ(menu_->GetHeaders()[i].top, groups[i].top);
        EXPECT_EQ(menu_->GetHeaders()[i].end, groups[i].end);
    }
    EXPECT_EQ(menu_->GetListHeight(), 1820);
    EXPECT_EQ(menu_->GetItems()[kVoices]->GetCY(), 340);

    EXPECT_EQ(ItemAt<SliderMenuItem>(kSystemVolume).GetValue(), 40);
    EXPECT_EQ(ItemAt<SliderMenuItem>(kBgmVolume).GetValue(), 12);
    EXPECT_EQ(ItemAt<ButtonMenuItem>(5).GetValue(), 1);
    EXPECT_EQ(ItemAt<SliderMenuItem>(kTextSpeed).GetValue(), 70);
    EXPECT_EQ(ItemAt<ButtonMenuItem>(7).GetValue(), 1) << "skip read text only";
    EXPECT_EQ(ItemAt<SliderMenuItem>(9).GetValue(), 33);
    EXPECT_EQ(ItemAt<VoiceMenuItem>(kVoices).GetMask(), 0x5u);
    EXPECT_EQ(ItemAt<SystemVoiceMenuItem>(11).GetValue(), 3);
    EXPECT_EQ(ItemAt<SliderMenuItem>(12).GetValue(), 50);
    EXPECT_EQ(ItemAt<ButtonMenuItem>(kLast).GetValue(), 0);
    EXPECT_TRUE(menu_->GetItems()[0]->IsFocused());
}

TEST_F(ConfigMenuTest, OpensOverTenFramesWithoutInputAndClosesOverTenAfterTellingTheOwner) {
    calls_.clear();
    // Built by hand, since Open would run past the frames that are counted here.
    menu_ = std::make_unique<ConfigMenu>([this](int result) { calls_.push_back(result); });
    // Waiting for the atlas takes an unknown number of frames, so counting begins with the first
    // one in which the menu has moved; that frame is the 1 below.
    ASSERT_TRUE(RunUntil([&] { return menu_->GetOpen() > 0; }, 5000));
    int opening = 1;
    while (!menu_->IsOpen()) {
        // Escape is pressed all through the opening to show that input is ignored until the menu
        // is fully in.
        Press(host::Key::Escape);
        ++opening;
    }
    EXPECT_EQ(opening, 10) << "10 frames of sliding in, the input step added in the last";
    EXPECT_TRUE(calls_.empty()) << "the keys of the opening were not heard";

    Press(host::Key::Escape);
    EXPECT_TRUE(menu_->IsClosing());
    int closing = 0;
    while (!menu_->IsKilled()) {
        Frame();
        ++closing;
    }
    EXPECT_EQ(calls_, (std::vector<int>{0, 1}));
    // One frame tells the owner 0, and the next ten slide the menu out.
    EXPECT_EQ(closing, 11) << "the owner hears 0, then 10 frames of sliding out";
    EXPECT_FLOAT_EQ(menu_->GetOpen(), 0);
}

TEST_F(ConfigMenuTest, LeavingWritesTheSaveFileOnlyWhenTheConfigurationChanged) {
    struct Case {
        const char* name;
        // Right presses on the music slider, then left presses.
        int rights;
        int lefts;
        bool saved;
    };
    // Two presses each way go 40, 45, 50, 45, 40, which equals the start and writes nothing: the
    // values are compared, not the fact that a key was pressed.
    const Case cases[] = {
        {"untouched", 0, 0, false},
        {"changed and changed back", 2, 2, false},
        {"changed", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file left by an earlier case would look like a save made by this one.
        RemoveSaveFile();
        g_saveData = std::make_unique<SaveData>();
        Open();
        menu_->ChangeFocus(kBgmVolume);
        Frames(5);
        for (int i = 0; i < c.rights; ++i) Press(host::Key::Right);
        for (int i = 0; i < c.lefts; ++i) Press(host::Key::Left);
        Press(host::Key::Escape);
        // Also waits for the save's worker, so the file is complete when it is checked.
        ASSERT_TRUE(RunUntil([&] { return menu_->IsKilled(); }));
        EXPECT_EQ(calls_, (std::vector<int>{0, 1}));
        EXPECT_EQ(SaveFileExists(), c.saved);
        if (c.saved) {
            EXPECT_EQ(SavedData().config.bgmVolume, 45);
        }
    }
}

TEST_F(ConfigMenuTest, TheMenuWaitsForTheSaveAndClosesAfterAFailedOneAsWell) {
    Open();
    // The first item has the focus after opening, so this raises the system volume from 40 to 45
    // and gives the menu something to save.
    Press(host::Key::Right);
    ASSERT_EQ(Config().systemVolume, 45);
    // The document directory is a file: the save cannot be written.
    std::filesystem::remove_all(dir_ / "Documents");
    { std::ofstream(dir_ / "Documents") << "not a directory"; }
    // Has to be in place before Escape, because the message about the failed write comes up while
    // the menu is still running.
    const ConfirmingAlert alert;
    Press(host::Key::Escape);
    EXPECT_TRUE(menu_->IsSaving());
    EXPECT_FALSE(menu_->IsClosing()) << "the menu stays while the save runs";
    // A second request during the save must not start a second close; the record of calls below
    // would show it.
    Press(host::Key::Escape);
    // Frames spent saving do not count towards the limit; RunUntil bounds them by its clock.
    ASSERT_TRUE(RunUntil([&] { return menu_->IsKilled(); }, 4000));
    EXPECT_EQ(calls_, (std::vector<int>{0, 1})) << "one close, however often the player asked";
    EXPECT_EQ(alert.Messages(), std::vector<std::string>{GetSaveMessage(SAVE_MESSAGE_WRITE_FAILED)})
        << "the failed write is told before the menu closes";
    EXPECT_EQ(Config().systemVolume, 45) << "the setting stays in memory";
}

// Gives the fields values other than the defaults, so that a field left out of the reset makes the
// final comparison fail.
TEST_F(ConfigMenuTest, ResetAsksThenRestoresEveryFieldIncludingTheHiddenOnes) {
    Config().field0 = 3;
    Config().bgmVolume = 99;
    Config().field7 = 0;
    Config().field8 = 0;
    Config().field15 = 0;
    Config().touchEffect = 0;
    Config().voiceMask = 0;
    Config().sysVoiceChar = 2;
    g_touchEffect = std::make_unique<TouchEffect>();
    // Brought in line with the touchEffect of 0 set above, so that its return to enabled can only
    // come from the reset.
    g_touchEffect->SetEnabled(false);
    Open();
    const ConfigData before = Config();
    // The number of tasks in the idle menu; one more means that the question is up.
    const size_t tasks = menu_->GetTaskPool().TaskCount();

    struct Case {
        const char* name;
        // Left presses on the dialog before Enter; the dialog starts on "no".
        int lefts;
        bool reset;
    };
    // "No" has to come first, as it leaves the configuration at before for the second case. The
    // dialog must also be gone by then, or the task count would be two above the idle number.
    for (const Case& c : {Case{"no", 0, false}, Case{"yes", 1, true}}) {
        SCOPED_TRACE(c.name);
        Press(host::Key::Delete);
        Frames(15);
        ASSERT_EQ(menu_->GetTaskPool().TaskCount(), tasks + 1) << "the question";
        EXPECT_TRUE(Config() == before) << "nothing changes before the answer";
        for (int i = 0; i < c.lefts; ++i) Press(host::Key::Left);
        Press(host::Key::Enter);
        Frames(30);
        // This and the next line cover both answers: after "no" the data equals before and not the
        // defaults, after "yes" the reverse.
        EXPECT_EQ(Config() == ConfigData(), c.reset);
        EXPECT_EQ(Config() == before, !c.reset);
        EXPECT_EQ(g_touchEffect->IsEnabled(), c.reset) << "the tap effect follows the restored value";
        EXPECT_EQ(ItemAt<SliderMenuItem>(kBgmVolume).GetValue(), c.reset ? 40 : 99) << "the items show it";
    }
    g_touchEffect.reset();
}

TEST_F(ConfigMenuTest, TouchTargetsOfTheCaptionAndTheList) {
    Open();
    struct Case {
        const char* name;
        int x, y;
        int target;
    };
    // The edges are tested from both sides: row 27 misses the buttons while row 28 hits, and the
    // list takes rows 236 to 967, which are 732 rows.
    const Case cases[] = {
        {"back", 1800, 80, ConfigMenu::TARGET_BACK},
        {"back's last column", 1855, 139, ConfigMenu::TARGET_BACK},
        {"defaults", 1424, 28, ConfigMenu::TARGET_DEFAULT},
        {"between the buttons", 1720, 80, ConfigMenu::TARGET_NONE},
        {"left of both buttons", 600, 80, ConfigMenu::TARGET_NONE},
        {"right of both buttons", 1870, 80, ConfigMenu::TARGET_NONE},
        {"above the buttons", 1800, 27, ConfigMenu::TARGET_NONE},
        {"the title band", 960, 200, ConfigMenu::TARGET_NONE},
        {"the list's first row", 960, 236, ConfigMenu::TARGET_LIST},
        {"the list's last row", 960, 967, ConfigMenu::TARGET_LIST},
        {"the bottom band", 960, 968, ConfigMenu::TARGET_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menu_->GetTouchMenu(c.x, c.y), c.target);
    }

    // A tap in the button band beside the buttons does nothing at all.
    SystemSoundProbe decide(SYSSE_DECIDE);
    const size_t tasks = menu_->GetTaskPool().TaskCount();
    // Picks the three cases beside the buttons by position, so the table above cannot be reordered
    // without changing these indices.
    for (const Case& c : {cases[3], cases[4], cases[5]}) Tap(c.x, c.y);
    Frame();
    EXPECT_EQ(decide.Plays(), 0u);
    EXPECT_EQ(menu_->GetTaskPool().TaskCount(), tasks);
    EXPECT_FALSE(menu_->IsClosing());

    // Beside the list a touch is refused; on the list's gap rows nothing is pressed.
    touch_.Touch(host::TouchPhase::Began, 100, 400);
    Frame();
    // The touch at column 100 is left of the list, and -1 stands for no item pressed.
    EXPECT_EQ(menu_->GetPressed(), -1);
    touch_.Touch(host::TouchPhase::Ended, 100, 400);
    Frame();
    // With the list unscrolled, item 5 covers 500 to 599, the gap 600 to 659, and item 6 starts at
    // 660.
    EXPECT_EQ(menu_->GetTouchItem(599), 5);
    EXPECT_EQ(menu_->GetTouchItem(600), -1) << "the gap above the second group";
    EXPECT_EQ(menu_->GetTouchItem(659), -1);
    EXPECT_EQ(menu_->GetTouchItem(660), kTextSpeed);

    // The middle of the defaults button, half of its 288 units from the left edge.
    Tap(1424 + 144, 84);
    Frames(15);
    EXPECT_EQ(decide.Plays(), 1u);
    EXPECT_EQ(menu_->GetTaskPool().TaskCount(), tasks + 1) << "the reset question";
    Press(host::Key::Escape);
    Frames(30);
    Tap(1800, 84);
    EXPECT_TRUE(menu_->IsClosing()) << "back leaves";
}

TEST_F(ConfigMenuTest, ScrollPositionsThatShowAnItemAndTheRangeOfTheList) {
    Open();
    struct Case {
        int item;
        int s;
        int y;
    };
    // An item below the view is brought up by its bottom: 1120 + 340 - 732 = 728 for the voice
    // cards, so from 727 the list moves one unit. An item above is brought down by its top. The
    // 1120 of the last case is past the list's range, as CalcY itself does not clamp.
    const Case cases[] = {
        {0, 0, 0},                  // in view: stays
        {kVoices, 0, 728},          // below: its bottom at the view's bottom
        {kLast, 0, 1088},           // the last: the end of the list
        {kVoiceDucking, 900, 400},  // above: its top at the view's top
        {kVoices, 728, 728},        // just fits
        {kVoices, 727, 728},
        {kVoices, 1200, 1120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " from " << c.s);
        EXPECT_EQ(menu_->CalcY(c.item, c.s), c.y);
    }
    // Limits a position to 0 up to the list's height less the view's, 1088.
    EXPECT_FLOAT_EQ(menu_->SaturateY(-5), 0);
    EXPECT_FLOAT_EQ(menu_->SaturateY(500), 500);
    EXPECT_FLOAT_EQ(menu_->SaturateY(2000), 1820 - 732);
}

TEST_F(ConfigMenuTest, TheFocusFollowsTheScrollOntoAnItemWhollyInView) {
    Open();
    struct Case {
        const char* name;
        int from;
        int v;
        int focus;
    };
    // An item that is still wholly in view keeps the focus; otherwise the nearest one that fits
    // takes it. At 1088 the first whole item is the voice cards at 1120. Coming back to 0, the
    // view ends at 732, so item 6, which reaches 760, does not fit and item 5 gets the focus.
    const Case cases[] = {
        {"the first item at the top of the list", 0, 0, 0},
        {"the top one scrolled off", 0, 1, 1},
        {"down to the voice cards", 0, 1088, kVoices},
        {"the last item at the end of the list", kLast, 1088, kLast},
        {"back up from below the view", kLast, 0, 5},
        {"a position past the end stays on the last item", kLast, 5000, kLast},
        {"and one before the start on the first", 0, -300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_->ChangeFocus(c.from);
        menu_->MoveFocus(c.v);
        EXPECT_EQ(menu_->GetFocus(), c.focus);
        int focused = 0;
        // Adds up booleans: exactly one item may be marked, so the old one must have lost the
        // focus.
        for (const auto& item : menu_->GetItems()) focused += item->IsFocused();
        EXPECT_EQ(focused, 1);
    }
}

TEST_F(ConfigMenuTest, ADragScrollsTheListAndAFlingRunsOnAndStopsAtTheEnd) {
    Open();
    // The fixture's drag rests for a frame before letting go, which is why no fling follows.
    Drag(700, 900, 700, 500);
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 400);
    EXPECT_EQ(menu_->GetFocus(), kVoiceDucking) << "the first item wholly in view";
    EXPECT_FLOAT_EQ(menu_->GetFling(), 0) << "held still before the release";

    // A swipe up whose last frame moved 60 units.
    touch_.Touch(host::TouchPhase::Began, 700, 900);
    Frame();
    // Four moves of 60 add 240 to the 400 already scrolled, giving 640.
    for (int y = 840; y >= 660; y -= 60) {
        touch_.Touch(host::TouchPhase::Moved, 700, y);
        Frame();
    }
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 640);
    // Released right after the last move, with no resting frame, so the list keeps the speed of 60
    // a frame.
    touch_.Touch(host::TouchPhase::Ended, 700, 660);
    Frame();
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 700) << "the list runs on at the swipe's speed";
    Frame();
    // The second frame adds 57, five per cent less than 60.
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 757) << "a little slower";
    ASSERT_TRUE(RunUntil([&] { return menu_->GetFling() == 0; }));
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 1088) << "and stops at the end";
    EXPECT_EQ(menu_->GetFocus(), kVoices);
}

TEST_F(ConfigMenuTest, KeysMoveTheFocusAndTheWheelScrolls) {
    // Created before the menu opens, so the opening itself must not make a move sound either.
    SystemSoundProbe move(SYSSE_MOVE);
    Open();
    Press(host::Key::Up);
    EXPECT_EQ(menu_->GetFocus(), 0);
    EXPECT_EQ(move.Plays(), 0u) << "no step past the first item";
    for (int i = 0; i < 10; ++i) Press(host::Key::Down);
    Frames(5);
    EXPECT_EQ(menu_->GetFocus(), kVoices);
    EXPECT_EQ(move.Plays(), 10u);
    // The least scroll that shows the voice cards in full, 1460 - 732.
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 728) << "scrolled to show the focused item";
    Press(host::Key::End);
    Frames(5);
    EXPECT_EQ(menu_->GetFocus(), kLast);
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 1088);
    Press(host::Key::Down);
    EXPECT_EQ(menu_->GetFocus(), kLast);
    Press(host::Key::Home);
    Frames(5);
    EXPECT_EQ(menu_->GetFocus(), 0);
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 0);

    touch_.Wheel(-3);
    Frames(6);
    // One notch is 100 units, and a negative turn goes down the list.
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 300);
    EXPECT_EQ(menu_->GetFocus(), 3) << "the first item wholly in view";
    touch_.Wheel(-9);
    Frames(6);
    // Nine more notches would reach 1200, so the scroll is held at its end.
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 1088);
    touch_.Wheel(2);
    Frame();
    // Comes one frame into the first scroll and must add to that scroll's target, not to the
    // position reached so far: 1088 - 200 - 200 = 688.
    touch_.Wheel(2);
    Frames(6);
    EXPECT_FLOAT_EQ(menu_->GetScroll(), 688) << "notches add up while a scroll runs";
}

TEST_F(ConfigMenuTest, GroupTitlesStayPinnedAboveTheListUntilTheEndOfTheirGroupPushesThemOut) {
    Open();
    struct Case {
        const char* name;
        int scroll;
        // Screen rows and the group title seen there, -1 for none.
        std::vector<std::pair<int, int>> rows;
    };
    // A group's screen row is 236 + its top - scroll. At 1088 the third group starts at 236 + 1120
    // - 1088 = 268, so its title fills the rows just above and pushes the second group's title up;
    // row 270 is already inside the list.
    const Case cases[] = {
        {"at the top: the first title above its group", 0, {{200, 0}, {230, 0}, {250, -1}}},
        {"inside the second group: its title pinned", 700, {{180, 1}, {230, 1}, {250, -1}, {620, 2}}},
        {"the end of the second group pushes its title up under the third's",
         1088,
         {{170, -1}, {180, 1}, {204, 1}, {212, 2}, {250, 2}, {270, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scrolls by an amount, not to a position, so each case relies on the list being at 0.
        // Longer ways are split into drags of at most 600: 1088 is 600 and 488.
        ScrollList(c.scroll);
        ASSERT_FLOAT_EQ(menu_->GetScroll(), static_cast<float>(c.scroll));
        for (const auto& [row, group] : c.rows) {
            SCOPED_TRACE(row);
            const uint32_t pixel = PixelAt(960, row);
            if (group >= 0) {
                EXPECT_TRUE(Near(pixel, kGroupColors[group])) << Hex(pixel);
            } else {
                // A row without a title must match none of the four colours, so the title of a
                // wrong group fails here too.
                for (uint32_t title : kGroupColors) EXPECT_FALSE(Near(pixel, title)) << Hex(pixel);
            }
        }
        // Brings the list back to the top for the next case, and for the two pixels read after the
        // loop.
        Show(0);
        ASSERT_FLOAT_EQ(menu_->GetScroll(), 0);
    }
    EXPECT_TRUE(Near(PixelAt(960, 170), kLineColor)) << "the line above the title band";
    EXPECT_TRUE(Near(PixelAt(960, 260), kItemColor)) << "the first item";
}

class ConfigMenuWithoutAtlasTest : public ConfigMenuFixture {
protected:
    // Set in the constructor because the fixture's SetUp, which runs after it, already decides
    // whether to write the atlas.
    ConfigMenuWithoutAtlasTest() { withAtlas_ = false; }
};

TEST_F(ConfigMenuWithoutAtlasTest, AMissingAtlasClosesTheMenuWithTheErrorSound) {
    SystemSoundProbe error(SYSSE_ERROR);
    menu_ = std::make_unique<ConfigMenu>([this](int result) { calls_.push_back(result); });
    // Open cannot be used, as it asserts that the menu opens. With no atlas the frames never count
    // towards the limit, so the clock in RunUntil ends the wait if the menu does not close.
    ASSERT_TRUE(RunUntil([&] { return menu_->IsKilled(); }));
    // The owner hears the same 0 and 1 as on a normal close, so it needs no separate path for this
    // failure.
    EXPECT_EQ(calls_, (std::vector<int>{0, 1}));
    EXPECT_EQ(error.Plays(), 1u);
}

}  // namespace
}  // namespace rinto::test
