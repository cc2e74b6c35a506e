// The scene replay over save data with a few seen values: where each selector opens the list,
// the item table's thumbnails and selectors, touch areas with their gaps, the scroll range and
// focus scrolling of a long list, unseen and seen scenes, the tabs, keys and the way back.
#include <gtest/gtest.h>

#include <memory>

#include "ExtrasFixture.h"
#include "SystemSoundProbe.h"
#include "adv/ADV.h"
#include "ui/OmakeMode.h"
#include "ui/ReplayMode.h"

namespace rinto::test {
namespace {

// The centre of item `index` while the list is at the top.
Point Thumb(int index) {
    // Items fill rows of four, 404 apart across and 236 down, and each thumbnail is 384 by 216,
    // hence the half sizes 192 and 108. Item 7 is column 3 of row 1, which gives (1584, 520).
    return Point(180 + 404 * (index % 4) + 192, 176 + 236 * (index / 4) + 108);
}

// Starts each test with three scenes seen, so that both kinds of item can be tried. Make returns
// the screen as created, which is enough for its tables and touch areas; Started also runs it
// until it takes input.
class ReplayModeTest : public ExtrasFixture {
protected:
    // The seen value's index is no fixed distance from the selector: 150 belongs to 100 and 155 to
    // 105, but 195 to 146. The two must not be worked out from each other.
    void SetUp() override {
        ExtrasFixture::SetUp();
        // "ka01" (selector 100), "ka08" (listed seventh of its tab, selector 105) and "ko08"
        // (selector 146) have been seen.
        for (int index : {150, 155, 195}) g_saveData->system.SetValue(index, 1);
    }
    ReplayMode& Make(int selector) {
        scene_ = std::make_unique<ReplayMode>(selector);
        // Tests compare frames_ with the length of an animation, so the count has to start with
        // the new screen.
        frames_ = 0;
        return Replay();
    }
    ReplayMode& Replay() { return static_cast<ReplayMode&>(*scene_); }
    ReplayMode& Started(int selector) {
        ReplayMode& replay = Make(selector);
        EXPECT_TRUE(RunUntil([&] { return replay.IsStarted(); }));
        return replay;
    }
    void TapPoint(const Point& p) { Tap(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

TEST_F(ReplayModeTest, ASelectorOpensItsTabWithTheFocusOnItsRow) {
    struct Case {
        int selector;
        int tab;
        int focus;
    };
    // Rows do not follow the order of the selectors: 105 is on item 7 but 107 on item 6, and 146
    // comes before 145. Selectors 99 and 180, just outside the range, fall back to the first item
    // of the first tab, as -1 does. A scene need not be seen to be found: 145 opens on item 8 of
    // tab 4, which shows as nodata in the next test.
    const Case cases[] = {
        {-1, 0, 0},  {100, 0, 0}, {105, 0, 7},  {107, 0, 6}, {146, 4, 7},
        {145, 4, 8}, {176, 7, 9}, {179, 7, 10}, {99, 0, 0},  {180, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        std::unique_ptr<Scene> scene(CreateReplayMode(c.selector)());
        auto* replay = dynamic_cast<ReplayMode*>(scene.get());
        ASSERT_NE(replay, nullptr);
        EXPECT_EQ(replay->GetCurrentTab(), c.tab);
        EXPECT_EQ(replay->GetFocus(), c.focus);
    }
}

TEST_F(ReplayModeTest, SeenScenesShowTheirThumbnailAndSelectorTheOthersNodata) {
    ReplayMode& replay = Make(-1);
    const int counts[ReplayMode::kTabCount] = {10, 9, 9, 10, 11, 8, 12, 11};
    // The item count divided by four and rounded up: 9 items need 3 rows, and 8 fit in exactly 2.
    const int rows[ReplayMode::kTabCount] = {3, 3, 3, 3, 3, 2, 3, 3};
    for (int tab = 0; tab < ReplayMode::kTabCount; ++tab) {
        EXPECT_EQ(replay.GetItems(tab).size(), static_cast<size_t>(counts[tab])) << tab;
        EXPECT_EQ(replay.GetRows(tab), rows[tab]) << tab;
    }
    struct Case {
        int tab;
        int item;
        const char* thumbnail;
        int selector;
    };
    const Case cases[] = {
        {0, 0, "ka01", 100},
        {0, 7, "ka08", 105},
        {4, 7, "ko08", 146},
        // The rows around them follow other seen values.
        {0, 5, "nodata", -1},
        {0, 1, "nodata", -1},
        {4, 8, "nodata", -1},
        {7, 10, "nodata", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tab << "/" << c.item);
        const ReplayMode::ThumbInfo& item = replay.GetItems(c.tab)[static_cast<size_t>(c.item)];
        EXPECT_EQ(item.thumbnail, c.thumbnail);
        EXPECT_EQ(item.selector, c.selector);
    }
}

TEST_F(ReplayModeTest, TouchAreasAndTheGapsBetweenThumbnails) {
    ReplayMode& replay = Make(-1);
    struct Case {
        const char* name;
        int x, y;
        int menu;
        int item;
    };
    // Columns repeat every 404 pixels, 384 of thumbnail and 20 of gap, so x 563 is the last of
    // column 0 and 584 the first of column 1. The point (1000, 700) falls on column 2 of row 2,
    // which would be item 10, but the first tab ends at item 9. A menu value of 0 means that
    // nothing answers, which includes the tab already shown.
    const Case cases[] = {
        {"first thumbnail's corner", 180, 176, ReplayMode::kMenuList, 0},
        {"its last column", 563, 391, ReplayMode::kMenuList, 0},
        {"gap between columns", 564, 300, ReplayMode::kMenuList, -1},
        {"end of that gap", 583, 300, ReplayMode::kMenuList, -1},
        {"second column", 584, 300, ReplayMode::kMenuList, 1},
        {"gap between rows", 300, 392, ReplayMode::kMenuList, -1},
        {"second row", 300, 412, ReplayMode::kMenuList, 4},
        {"second column, third row", 600, 700, ReplayMode::kMenuList, 9},
        {"left of the list", 179, 300, ReplayMode::kMenuList, -1},
        {"right of the list", 1796, 300, ReplayMode::kMenuList, -1},
        {"past the last item", 1000, 700, ReplayMode::kMenuList, -1},
        {"back button", 1800, 84, ReplayMode::kMenuBack, -1},
        {"caption", 800, 100, 0, -1},
        {"current tab", 100, 1030, 0, -1},
        {"third tab", 13 + 237 * 2 + 100, 1030, ReplayMode::kMenuTabBase + 2, -1},
        {"left of the tabs", 5, 1030, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replay.GetTouchMenu(c.x, c.y), c.menu);
        // The item is compared only inside the list area, since it has no meaning for the other
        // menus.
        if (c.menu == ReplayMode::kMenuList) {
            EXPECT_EQ(replay.GetTouchItem(c.x, c.y), c.item);
        }
    }
}

TEST_F(ReplayModeTest, ALongListScrollsWithinItsRangeAndTheFocusBringsItsRowIntoView) {
    ReplayMode& replay = Started(-1);
    EXPECT_EQ(replay.GetContentLength(), 688);
    EXPECT_EQ(replay.GetScrollMax(), 0) << "no tab of the table needs scrolling";
    // Thirteen items make a fourth row, the smallest list that scrolls. Its length is 4 * 236 - 20
    // = 924, with no gap after the last row, and 132 of that lies beyond the view of 792.
    replay.SetItemCount(0, 13);
    EXPECT_EQ(replay.GetContentLength(), 924);
    EXPECT_EQ(replay.GetScrollMax(), 132);
    struct Case {
        int item, position;
        float y;
    };
    // CalcY moves no further than it must. Item 12 ends at 924, so from 0 it needs a scroll of
    // 132, while item 11 ends at 688 and is already in view. From 132, item 0 pulls the list back
    // to 0, but item 4 starts at 236 and leaves it where it is.
    const Case cases[] = {{0, 0, 0}, {11, 0, 0}, {12, 0, 132}, {0, 132, 0}, {4, 132, 132}, {8, 100, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(replay.CalcY(c.item, c.position), c.y) << c.item << " from " << c.position;
    EXPECT_EQ(replay.SaturateY(-5), 0);
    EXPECT_EQ(replay.SaturateY(500), 132);

    // The finger travels 400 up, far more than the range of 132. The next drag, 50 down, must
    // count from 132 and not from the unlimited position, which gives 82.
    Drag(900, 800, 0, -400, 8);
    EXPECT_EQ(replay.GetScroll(), 132) << "held at the end of the range";
    Drag(900, 300, 0, 50, 4);
    EXPECT_EQ(replay.GetScroll(), 82);
    // Scrolled, a touch finds the item under it in content space.
    EXPECT_EQ(replay.GetTouchItem(300, 176 + 236 * 3 - 82 + 10), 12);
    replay.ChangeFocus(0);
    EXPECT_TRUE(RunUntil([&] { return replay.GetScroll() == 0; }, 10)) << "four frames to the top";
    // The valid items are 0 to 12, so 13 is the first index past the end.
    replay.ChangeFocus(13);
    EXPECT_EQ(replay.GetFocus(), 0) << "past the items: ignored";
}

TEST_F(ReplayModeTest, AnUnseenSceneOnlyPlaysTheErrorSound) {
    SystemSoundProbe error(SYSSE_ERROR);
    ReplayMode& replay = Started(-1);
    TapPoint(Thumb(2));
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(replay.GetFocus(), 2);
    // Longer than the 140 frames a seen scene is given to close the screen and start its story, so
    // a late start would be caught as well.
    for (int i = 0; i < 150; ++i) Frame();
    EXPECT_FALSE(g_nextScene);
    EXPECT_FALSE(replay.IsExiting());
}

TEST_F(ReplayModeTest, ASeenSceneClosesTheScreenAndStartsTheStoryOnItsSelector) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    ReplayMode& replay = Started(-1);
    // Item 7 of the first tab is "ka08", one of the scenes marked as seen in SetUp.
    TapPoint(Thumb(7));
    EXPECT_EQ(decide.Plays(), 1u);
    EXPECT_TRUE(replay.IsExiting());
    Frame();
    EXPECT_FALSE(g_nextScene) << "not before the bands have closed";
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(g_nextScene); }, 140));
    // Counted from the creation of the screen, so the opening and the tap are part of the 119
    // frames.
    EXPECT_GE(frames_, 119);
    std::unique_ptr<Scene> story(g_nextScene());
    auto* adv = dynamic_cast<ADV*>(story.get());
    ASSERT_NE(adv, nullptr);
    EXPECT_FALSE(adv->IsRestricted());
}

TEST_F(ReplayModeTest, TabsKeysAndTheWayBack) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    ReplayMode& replay = Started(107);
    EXPECT_EQ(replay.GetFocus(), 6);
    Tap(100, 1030);
    EXPECT_EQ(decide.Plays(), 0u) << "the current tab does nothing";
    EXPECT_EQ(replay.GetFocus(), 6);
    // Tabs are 237 wide and start at x 13, so this is 100 pixels into tab 4.
    Tap(13 + 237 * 4 + 100, 1030);
    EXPECT_EQ(decide.Plays(), 1u);
    EXPECT_EQ(replay.GetCurrentTab(), 4);
    EXPECT_EQ(replay.GetFocus(), 0);
    // Down moves by a whole row of four, from item 0 to item 4.
    Press(host::Key::Down);
    EXPECT_EQ(replay.GetFocus(), 4);
    Press(host::Key::Left);
    EXPECT_EQ(replay.GetFocus(), 3);
    // Three presses go from item 3 to item 0, and the fourth leaves the tab. Tab 3 has ten items,
    // so the focus lands on 9; Right then goes back the same way to item 0 of tab 4.
    for (int i = 0; i < 4; ++i) Press(host::Key::Left);
    EXPECT_EQ(replay.GetCurrentTab(), 3) << "past the first item onto the tab before";
    EXPECT_EQ(replay.GetFocus(), 9) << "on its last item";
    Press(host::Key::Right);
    EXPECT_EQ(replay.GetCurrentTab(), 4);
    EXPECT_EQ(replay.GetFocus(), 0);
    Press(host::Key::Escape);
    Frame();
    ASSERT_TRUE(g_nextScene);
    std::unique_ptr<Scene> hub(g_nextScene());
    auto* omake = dynamic_cast<OmakeMode*>(hub.get());
    ASSERT_NE(omake, nullptr);
    // The hub is built for a return from this room, with its cursor on the panel that leads here.
    EXPECT_EQ(omake->GetCursor(), OmakeMode::TYPE_REPLAY);
}

}  // namespace
}  // namespace rinto::test
