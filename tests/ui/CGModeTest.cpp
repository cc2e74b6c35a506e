// The picture gallery over a small scenario: sets built from the picture flags, the counts, taps
// on seen and unseen sets, paging through a set in the viewer, the pan limits and direction, a
// picture that cannot be read, the tabs and the way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ExtrasFixture.h"
#include "SystemSoundProbe.h"
#include "layers/PictureFixture.h"
#include "ui/CGMode.h"
#include "ui/CGModeViewer.h"
#include "ui/OmakeMode.h"

namespace rinto::test {
namespace {

// Exercises the gallery grid and its picture viewer with taps, drags and keys on a scenario whose
// sets mix seen, unseen and unreadable pictures. The enumerators are picture numbers, so they must
// keep the order in which SetUp adds the names. SetUp prepares the script, the seen flags and the
// files before a test calls Make to build the gallery from them. From there a tap on a thumbnail
// opens the viewer, and the tests run frames until a picture has loaded before they page, drag or
// leave.
enum { P_A0, P_A1, P_A2, P_A3, P_A4, P_BIG, P_SMALL, P_MISSING, P_LOCKED, P_COUNT };

// The centre of thumbnail `index` while the list is at the top.
Point Thumb(int index) {
    // Four thumbnails to a row, 404 apart across and 236 down. Index 5 is column 1 of row 1: x =
    // 180 + 404 + 192 = 776, y = 176 + 236 + 108 = 520.
    return Point(180 + 404 * (index % 4) + 192, 176 + 236 * (index / 4) + 108);
}

class CGModeTest : public ExtrasFixture {
protected:
    void SetUp() override {
        ExtrasFixture::SetUp();
        tool::snr::SnrWriter writer;
        writer.Emit8(0);
        // The array is sized by P_COUNT, so a name forgotten here would leave a null pointer at
        // the end instead of failing to compile.
        const char* names[P_COUNT] = {"a0", "a1", "a2", "a3", "a4", "big", "small", "missing", "locked"};
        for (const char* name : names) writer.AddPicture(name, -1);
        writer.AddGallery(0, "th_a", {P_A0, P_A1, P_A2, P_A3, P_A4});
        // 99 lies outside the picture table: unseen whatever its flag says.
        writer.AddGallery(0, "th_b", {P_LOCKED, 99});
        writer.AddGallery(1, "th_c", {P_BIG, P_SMALL});
        // This picture is marked as seen below but gets no file, so its set opens and then fails
        // to load.
        writer.AddGallery(1, "th_d", {P_MISSING});
        // Past the eight tabs: left out.
        writer.AddGallery(8, "th_x", {P_A0});
        // The only set of tab 2 is unseen, which gives a tab with a total but nothing to show.
        writer.AddGallery(2, "th_e", {P_LOCKED});
        LoadScript(writer);
        // a1, a3 and locked stay unmarked. 99 is marked on purpose, to show that the flag alone
        // does not make a picture count as seen.
        for (int id : std::vector<int>{P_A0, P_A2, P_A4, P_BIG, P_SMALL, P_MISSING, 99})
            AchieveData::Mark(g_saveData->achieve.pictureFlags, static_cast<u32>(id));
        Canvas tile(32, 32);
        tile.Fill(0, 0, 32, 32, 200, 120, 90, 255);
        // Larger than the viewer's space of 960 × 544 in both directions, so it can pan; the next
        // canvas is smaller in both and cannot.
        Canvas big(1200, 700);
        big.Fill(0, 0, 1200, 700, 60, 80, 160, 255);
        Canvas small(800, 400);
        small.Fill(0, 0, 800, 400, 90, 160, 60, 255);
        // The unseen a1, a3 and locked need no files, since the viewer is never asked to show
        // them.
        Mount({{"/picture/a0.pic", BuildPicture(tile, 32)},
               {"/picture/a2.pic", BuildPicture(tile, 32)},
               {"/picture/a4.pic", BuildPicture(tile, 32)},
               {"/picture/big.pic", BuildPicture(big, 256)},
               {"/picture/small.pic", BuildPicture(small, 256)}});
    }

    CGMode& Make() {
        scene_ = std::make_unique<CGMode>();
        frames_ = 0;
        return Gallery();
    }
    // The cast is unchecked and relies on Make having run.
    CGMode& Gallery() { return static_cast<CGMode&>(*scene_); }
    // The gallery may still hold a viewer that has finished, so one in STATE_DONE is reported as
    // null, the same as no viewer. The pointer is fetched anew on each call and should not be kept
    // across frames.
    CGMode::Viewer* Viewer() {
        CGMode::Viewer* viewer = Gallery().GetViewer();
        return viewer && viewer->GetState() != CGMode::Viewer::STATE_DONE ? viewer : nullptr;
    }
    bool Shown() { return Viewer() && Viewer()->GetState() == CGMode::Viewer::STATE_SHOWN; }
    void TapPoint(const Point& p) { Tap(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

TEST_F(CGModeTest, SetsCountTheirSeenPicturesAndShowNodataWhenNoneIsSeen) {
    CGMode& gallery = Make();
    struct SetCase {
        int tab;
        size_t set;
        const char* thumbnail;
        const char* count;
        std::vector<int> seen;
    };
    // Counts follow the flags and not the files: the set with the missing picture is 1/1. The
    // entry 99 adds to the total of its set but not to the seen ones, hence 0/2.
    const SetCase sets[] = {
        {0, 0, "th_a", "3/5", {P_A0, P_A2, P_A4}},
        {0, 1, "nodata", "0/2", {}},
        {1, 0, "th_c", "2/2", {P_BIG, P_SMALL}},
        {1, 1, "th_d", "1/1", {P_MISSING}},
        {2, 0, "nodata", "0/1", {}},
    };
    for (const SetCase& c : sets) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab << " set " << c.set);
        const CGMode::Tab& tab = gallery.GetTab(c.tab);
        ASSERT_LT(c.set, tab.sets.size());
        const CGMode::Set& set = tab.sets[c.set];
        EXPECT_EQ(set.thumbnail, c.thumbnail);
        EXPECT_EQ(CGMode::CountText(set), c.count);
        EXPECT_EQ(set.seen, c.seen);
    }
    struct TabCase {
        int tab;
        size_t sets;
        int seen, total;
    };
    // A tab adds up its sets: tab 0 has 3 + 0 seen of 5 + 2. Tab 7 is the last one and stays
    // empty, so the set given for tab 8 has not slipped into it.
    const TabCase tabs[] = {{0, 2, 3, 7}, {1, 2, 3, 3}, {2, 1, 0, 1}, {3, 0, 0, 0}, {7, 0, 0, 0}};
    for (const TabCase& c : tabs) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab);
        EXPECT_EQ(gallery.GetTab(c.tab).sets.size(), c.sets);
        EXPECT_EQ(gallery.GetTab(c.tab).seen, c.seen);
        EXPECT_EQ(gallery.GetTab(c.tab).total, c.total);
    }
}

TEST_F(CGModeTest, ATapOnASetPagesThroughExactlyItsSeenPicturesThenFadesBackToTheGrid) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    CGMode& gallery = Make();
    ASSERT_TRUE(RunUntil([&] { return gallery.IsStarted(); }));
    TapPoint(Thumb(0));
    EXPECT_EQ(decide.Plays(), 1u);
    std::vector<int> shown;
    // Each page has to be fully shown before the tap that leaves it; the third tap finds no
    // further picture and starts the fade.
    for (int page = 0; page < 3; ++page) {
        ASSERT_TRUE(RunUntilLoaded([&] { return Shown(); })) << "page " << page;
        shown.push_back(Viewer()->GetPicture());
        Tap(960, 540);
    }
    EXPECT_EQ(shown, (std::vector<int>{P_A0, P_A2, P_A4}));
    ASSERT_NE(Viewer(), nullptr) << "the last page fades out";
    EXPECT_EQ(Viewer()->GetState(), CGMode::Viewer::STATE_FADE);
    int fade = 0;
    // The bound of 60 only prevents an endless loop; the fade itself must take exactly 20 frames.
    while (Viewer() && fade < 60) {
        Frame();
        ++fade;
    }
    EXPECT_EQ(fade, 20);
    // One sound for opening the set and one for each of the three taps in the viewer, including
    // the one that closes it.
    EXPECT_EQ(decide.Plays(), 4u);
    Frame();
    EXPECT_EQ(gallery.GetFocus(), 0);
    TapPoint(Thumb(0));
    EXPECT_NE(Viewer(), nullptr) << "the grid takes taps again";
}

TEST_F(CGModeTest, EnterPagesLikeATapAndEscapeFadesBackFromAnyPage) {
    CGMode& gallery = Make();
    ASSERT_TRUE(RunUntil([&] { return gallery.IsStarted(); }));
    Press(host::Key::Enter);
    ASSERT_TRUE(RunUntilLoaded([&] { return Shown(); }));
    EXPECT_EQ(Viewer()->GetPicture(), P_A0) << "Enter opens the focused set";
    Press(host::Key::Enter);
    ASSERT_TRUE(RunUntilLoaded([&] { return Shown(); }));
    EXPECT_EQ(Viewer()->GetPicture(), P_A2);
    // Pressed on the second of three seen pictures, so paging on would lead to a4 instead of the
    // fade.
    Press(host::Key::Escape);
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_EQ(Viewer()->GetState(), CGMode::Viewer::STATE_FADE) << "the third picture is not shown";
    EXPECT_TRUE(RunUntil([&] { return Viewer() == nullptr; }, 30));
    EXPECT_FALSE(gallery.IsExiting()) << "the same Escape does not also leave the gallery";
}

TEST_F(CGModeTest, ATapOnAnUnseenSetPlaysTheErrorSoundAndOpensNothing) {
    SystemSoundProbe error(SYSSE_ERROR);
    CGMode& gallery = Make();
    ASSERT_TRUE(RunUntil([&] { return gallery.IsStarted(); }));
    // Set 1 of the first tab holds only the locked picture and the number outside the table. The
    // focus moves to it all the same.
    TapPoint(Thumb(1));
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(gallery.GetFocus(), 1);
    // One frame passes so that a viewer opened with a delay would be noticed.
    Frame();
    EXPECT_EQ(Viewer(), nullptr);
}

TEST_F(CGModeTest, TheViewerPansWithTheFingerWithinThePictureAndNotAcrossANarrowOne) {
    CGMode& gallery = Make();
    ASSERT_TRUE(RunUntil([&] { return gallery.IsStarted(); }));
    struct Case {
        const char* name;
        int dx, dy;
        // 1200 x 700: up to 120 across and 78 down; 800 x 400: not at all.
        float bigX, bigY, smallX, smallY;
    };
    // Drags are in screen pixels of 1920 × 1080, offsets in units of 960 × 544: 100 × 960 / 1920 =
    // 50 and 108 × 544 / 1080 = 54.4. In the second case -600 would give about -300 both ways,
    // which is held at -120 and -78.
    const Case cases[] = {
        {"right and down a little", 100, 108, 50, 54.4f, 0, 0},
        {"left and up past the edges", -600, -600, -120, -78, 0, 0},
    };
    gallery.ChangeChar(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both pictures are in the same set: round 0 drags the big one it opens with, round 1
        // first pages on to the small one.
        for (int picture = 0; picture < 2; ++picture) {
            TapPoint(Thumb(0));
            ASSERT_TRUE(RunUntilLoaded([&] { return Shown(); }));
            if (picture == 1) {
                Tap(960, 540);
                // The picture number is part of the condition because being shown could otherwise
                // still refer to the big picture.
                ASSERT_TRUE(RunUntilLoaded([&] { return Shown() && Viewer()->GetPicture() == P_SMALL; }));
            }
            Drag(960, 540, c.dx, c.dy, 4);
            ASSERT_NE(Viewer(), nullptr) << "a drag is no tap";
            const float x = picture == 0 ? c.bigX : c.smallX;
            const float y = picture == 0 ? c.bigY : c.smallY;
            EXPECT_NEAR(Viewer()->GetOffsetX(), x, 0.01f);
            EXPECT_NEAR(Viewer()->GetOffsetY(), y, 0.01f);
            // The offset must also reach the layer that is drawn, not just the viewer's own state.
            EXPECT_FLOAT_EQ(Viewer()->GetLayer()->GetPropertyValue(Layer::PROP_X), x);
            EXPECT_FLOAT_EQ(Viewer()->GetLayer()->GetPropertyValue(Layer::PROP_Y), y);
            // Out of the viewer before the next case.
            while (Viewer()) {
                // Taps are given only while a picture is shown; during loading and fading just the
                // frames run. From the big picture this takes two taps, as the first pages to the
                // small one.
                if (Shown()) Tap(960, 540);
                Frame();
            }
        }
    }
}

TEST(CGModeViewerLimitTest, APictureOnlyPansByWhatItExceedsTheSpace) {
    struct Case {
        float size, space, limit;
    };
    // Half of the excess is allowed to each side: (1200 - 960) / 2 = 120 and (1088 - 544) / 2 =
    // 272. A picture that is smaller than the space or fits it exactly gives 0, never a negative
    // limit.
    const Case cases[] = {{800, 960, 0}, {960, 960, 0}, {1200, 960, 120}, {1088, 544, 272}, {544, 544, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " in " << c.space);
        EXPECT_FLOAT_EQ(CGMode::Viewer::Limit(c.size, c.space), c.limit);
    }
}

TEST_F(CGModeTest, APictureThatCannotBeReadClosesTheViewerAndTheGridGoesOn) {
    CGMode& gallery = Make();
    ASSERT_TRUE(RunUntil([&] { return gallery.IsStarted(); }));
    gallery.ChangeChar(1);
    TapPoint(Thumb(1));
    // The viewer does open at first, since the set counts as seen; the failure shows only when the
    // picture is loaded.
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(RunUntilLoaded([&] { return Viewer() == nullptr; }));
    EXPECT_FALSE(gallery.IsExiting());
    Frame();
    TapPoint(Thumb(0));
    EXPECT_NE(Viewer(), nullptr);
}

TEST_F(CGModeTest, TabsSwitchTheSetsAndTheBackButtonReturnsToTheGalleryPanel) {
    CGMode& gallery = Make();
    ASSERT_TRUE(RunUntil([&] { return gallery.IsStarted(); }));
    gallery.SetFocus(1);
    // Tabs are 237 apart, so tab 2 is tapped at x = 13 + 474 + 100 = 587. The focus was set to 1
    // before, which shows that changing the tab puts it back to 0.
    Tap(13 + 237 * 2 + 100, 1030);
    EXPECT_EQ(gallery.GetCurrentTab(), 2);
    EXPECT_EQ(gallery.GetFocus(), 0);
    Press(host::Key::Left);
    EXPECT_EQ(gallery.GetCurrentTab(), 1);
    Press(host::Key::Right);
    // From tab 1 two steps lead to tab 3, which has no sets: empty tabs are not skipped.
    Press(host::Key::Right);
    EXPECT_EQ(gallery.GetCurrentTab(), 3);
    Tap(1800, 84);
    Frame();
    ASSERT_TRUE(g_nextScene);
    // The factory hands over a new scene, which the test owns. Its cursor shows that the panel for
    // the gallery is selected on return.
    std::unique_ptr<Scene> hub(g_nextScene());
    auto* omake = dynamic_cast<OmakeMode*>(hub.get());
    ASSERT_NE(omake, nullptr);
    EXPECT_EQ(omake->GetCursor(), OmakeMode::TYPE_GALLERY);
}

}  // namespace
}  // namespace rinto::test
