// The extras hub without archives: how it opens fresh and on a room's return, where its panels
// answer, what each panel opens, and the keys.
#include <gtest/gtest.h>

#include <memory>

#include "ExtrasFixture.h"
#include "SystemSoundProbe.h"
#include "ui/OmakeMode.h"
#include "ui/Title.h"

namespace rinto::test {
namespace {

// A panel's centre on screen once it is in place.
int PanelX(int type) {
    // A panel's left edge lies 258 further left for each type, and the part that answers touches
    // runs from 40 to 249 past that edge, with its middle near 145. Type 0 gives 1621 and type 5
    // gives 1476 - 1290 + 145 = 331.
    return 1476 - 258 * type + 145;
}
// Halfway down the panels, which answer from y 152 to 951.
constexpr int kPanelY = 552;

class OmakeModeTest : public ExtrasFixture {
protected:
    // Replaces any earlier hub and restarts the frame count, so frames_ measures from the creation
    // of this one.
    OmakeMode& Make(int item) {
        scene_ = std::make_unique<OmakeMode>(item);
        frames_ = 0;
        return Hub();
    }
    OmakeMode& Hub() { return static_cast<OmakeMode&>(*scene_); }
    // The hub takes input only when all three hold; tests wait for this before they tap or press a
    // key.
    bool Ready() { return Hub().IsStarted() && !Hub().IsMenuMoving() && Hub().GetMainCount() == 1; }
};

TEST_F(OmakeModeTest, AFreshVisitSlidesThePanelsInOneAfterAnotherAndAReturnFindsThemInPlace) {
    struct Case {
        const char* name;
        int item;
        int dissolve;
        int cursor;
    };
    // The dissolve is 40 frames on a fresh visit and 30 on a return. Item 9 is beyond the six
    // panels, so it must behave just like -1 and leave no cursor.
    const Case cases[] = {
        {"from the title", -1, 40, -1},
        {"back from the music room", OmakeMode::TYPE_MUSIC, 30, OmakeMode::TYPE_MUSIC},
        {"an item the hub lacks is a fresh visit", 9, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmakeMode& hub = Make(c.item);
        ASSERT_TRUE(RunUntil([&] { return hub.IsStarted(); }));
        // The hub reports its start one frame after the dissolve's length: 41 frames counted for a
        // dissolve of 40.
        EXPECT_EQ(frames_ - 1, c.dissolve);
        EXPECT_EQ(hub.GetCursor(), c.cursor);
        const std::vector<OmakeMode::MenuItem>& items = hub.GetItems();
        ASSERT_EQ(items.size(), 6u);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(items[i].x, 1476 - 258.0f * static_cast<float>(i));
        // On a return nothing slides, so the panels must already be at their shown position and
        // the timing below does not apply.
        if (c.cursor >= 0) {
            for (const auto& item : items) EXPECT_FLOAT_EQ(item.slide.GetCurrentPos(), OmakeMode::kShownTop);
            continue;
        }
        // Panel i waits 5 i frames and arrives 20 frames later; the frame that started them counts.
        for (int f = 1; f < 45; ++f) {
            // Only the waiting and the arrival are pinned down; the path between them is left
            // open. Panel 2 must be hidden up to frame 10 and in place from frame 30. Panel 5
            // arrives at frame 45, just past the loop, and is covered by the Ready() check after
            // it.
            for (int i = 0; i < 6; ++i) {
                const float top = items[static_cast<size_t>(i)].slide.GetCurrentPos();
                if (f <= 5 * i) {
                    EXPECT_FLOAT_EQ(top, OmakeMode::kHiddenTop) << "panel " << i << " frame " << f;
                }
                if (f >= 5 * i + 20) {
                    EXPECT_FLOAT_EQ(top, OmakeMode::kShownTop) << "panel " << i << " frame " << f;
                }
            }
            Frame();
        }
        EXPECT_TRUE(Ready());
    }
}

TEST_F(OmakeModeTest, TouchAreasFollowThePanelsAndTheBackButton) {
    OmakeMode& hub = Make(0);
    ASSERT_TRUE(RunUntil([&] { return Ready(); }));
    struct Case {
        int x, y, item;
    };
    // Both sides of each edge are tried. Panel 0 answers from x 1516 to 1725, and the back button
    // from x 54 to 165 and y 952 to 1079, so y 951 at x 100 meets neither the button nor a panel.
    const Case cases[] = {
        {1476 + 40, 152, 0},
        {1476 + 249, 951, 0},
        {1476 + 39, 500, -1},
        {1476 + 250, 500, -1},
        {1476 - 258 + 100, 500, 1},
        {PanelX(5), kPanelY, 5},
        {PanelX(0), 151, -1},
        {54, 952, OmakeMode::kBackButton},
        {165, 1079, OmakeMode::kBackButton},
        {166, 1000, -1},
        {100, 951, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(hub.GetTouchItem(c.x, c.y), c.item);
    }
}

TEST_F(OmakeModeTest, EachPanelOpensItsRoomOrPlaysTheErrorSoundAndTheMenuStays) {
    struct Case {
        const char* name;
        int x, y;
        bool opens;
    };
    const Case cases[] = {
        {"gallery", PanelX(0), kPanelY, true},
        {"scene replay", PanelX(1), kPanelY, true},
        {"music room", PanelX(2), kPanelY, true},
        {"movie room", PanelX(3), kPanelY, true},
        {"special stories", PanelX(4), kPanelY, true},
        {"word list, not in this build", PanelX(5), kPanelY, false},
        {"back to the title", 110, 1016, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SystemSoundProbe error(SYSSE_ERROR);
        // An earlier case leaves its scene factory here, which would make a panel that opens
        // nothing seem to have worked.
        g_nextScene = nullptr;
        OmakeMode& hub = Make(0);
        ASSERT_TRUE(RunUntil([&] { return Ready(); }));
        Tap(c.x, c.y);
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(static_cast<bool>(g_nextScene), c.opens);
        EXPECT_EQ(error.Plays(), c.opens ? 0u : 1u);
        // The menu slides out only when there is somewhere to go. After the error sound it stays,
        // and its main count is back at 1.
        EXPECT_EQ(hub.IsMenuOut(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(hub.GetMainCount(), 1) << "the menu takes input again";
        }
    }
}

TEST_F(OmakeModeTest, TheBackButtonReturnsToTheTitleOnItsExtrasItem) {
    Make(-1);
    ASSERT_TRUE(RunUntil([&] { return Ready(); }));
    Press(host::Key::Escape);
    Frame();
    ASSERT_TRUE(g_nextScene);
    std::unique_ptr<Scene> title(g_nextScene());
    auto* t = dynamic_cast<Title*>(title.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCursor(), 4) << "the extras banner, last of the title's five";
}

TEST_F(OmakeModeTest, LeftAndRightMoveTheCursorAlongThePanelsAndEnterOpensIt) {
    SystemSoundProbe error(SYSSE_ERROR);
    OmakeMode& hub = Make(OmakeMode::TYPE_GALLERY);
    ASSERT_TRUE(RunUntil([&] { return Ready(); }));
    // Types grow from right to left, so Left raises the cursor and Right lowers it. It stops at
    // both ends instead of wrapping round.
    Press(host::Key::Right);
    EXPECT_EQ(hub.GetCursor(), 0) << "the gallery is the rightmost panel";
    Press(host::Key::Left);
    EXPECT_EQ(hub.GetCursor(), 1);
    for (int i = 0; i < 4; ++i) Press(host::Key::Left);
    EXPECT_EQ(hub.GetCursor(), 5);
    Press(host::Key::Enter);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(error.Plays(), 1u) << "the word list is not there";
    Press(host::Key::Left);
    EXPECT_EQ(hub.GetCursor(), 5) << "the word list is the last";
    // Two steps back from 5 reach 3, the movie room. That it opens also shows that the earlier
    // refusal did not lock the menu.
    Press(host::Key::Right);
    Press(host::Key::Right);
    Press(host::Key::Enter);
    Frame();
    EXPECT_TRUE(g_nextScene) << "the movie room";
}

}  // namespace
}  // namespace rinto::test
