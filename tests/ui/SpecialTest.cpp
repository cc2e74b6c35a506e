// The special stories page over save data with a few unlock values: how each character argument
// opens the page, the buttons the values unlock, touch areas, locked and unlocked buttons, the
// voice hand-over, the tabs, the novel button with and without a chapter, and the way back.
#include <gtest/gtest.h>

#include <memory>

#include "ExtrasFixture.h"
#include "SystemSoundProbe.h"
#include "adv/ADV.h"
#include "ui/NovelMode.h"
#include "ui/OmakeMode.h"
#include "ui/Special.h"

namespace rinto::test {
namespace {

Point Centre(const Rect& r) {
    return Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

class SpecialTest : public ExtrasFixture {
protected:
    void SetUp() override {
        // The base set-up runs first because the loop writes through g_saveData, which has to
        // exist by then.
        ExtrasFixture::SetUp();
        // Character 0: voice 1, story 1 and the novel; value 10 (voice 2 and half the free talk)
        // stays unset.
        for (int index : {9, 43, 64}) g_saveData->system.SetValue(index, 1);
    }
    // Replaces the scene, so a reference from an earlier call dangles once this returns; the frame
    // count starts again with the new page.
    Special& Make(int character) {
        scene_ = std::make_unique<Special>(character);
        frames_ = 0;
        return Page();
    }
    // The cast is unchecked. It holds because Make is the one place here that fills scene_, and it
    // builds a Special.
    Special& Page() { return static_cast<Special&>(*scene_); }
    // Opened, with the page in place and the input free.
    Special& Ready(int character) {
        // The waits use EXPECT since ASSERT cannot return from a function with a result. A page
        // that fails to settle is reported and the test goes on with it.
        Special& page = Make(character);
        EXPECT_TRUE(RunUntil([&] { return page.IsStarted(); }));
        EXPECT_TRUE(RunUntil([&] { return page.GetPagePos() == 1 && page.GetHangingPos() == 1; }, 60));
        Frame();
        return page;
    }
    // Tap takes whole units, so the fraction of a centre is cut off.
    void TapPoint(const Point& p) { Tap(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

TEST_F(SpecialTest, TheCharacterArgumentChoosesThePageAndWhetherItComesIn) {
    struct Case {
        const char* name;
        int argument;
        int current;
        bool comesIn;
    };
    // The selector rows spell out the integer division: 17 gives 7 / 3 = 2, a real page, while 40
    // gives 30 / 3 = 10, beyond the last index 7, and falls back to page 0. A fallback comes in as
    // from the hub does; a valid argument finds the page in place.
    const Case cases[] = {
        {"from the hub", -1, 0, true},
        {"back from a story of character 3", 3, 3, false},
        {"back from story selector 17", (17 - 10) / 3, 2, false},
        {"a selector past the table (34 ... 99)", (40 - 10) / 3, 0, true},
        {"one past the eight", 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Special& page = Make(c.argument);
        ASSERT_TRUE(RunUntil([&] { return page.IsStarted(); }));
        EXPECT_EQ(page.GetCurrent(), c.current);
        // Read in the very frame the page starts, before the next one can move it: a position
        // below 1 means it is still on its way in.
        EXPECT_EQ(page.GetPagePos() < 1, c.comesIn);
        Frame();
        if (c.comesIn) {
            EXPECT_LT(page.GetHangingPos(), 1) << "the medallions hang down after the page";
            EXPECT_TRUE(RunUntil([&] { return page.GetHangingPos() == 1; }, 60));
        } else {
            EXPECT_EQ(page.GetPagePos(), 1);
            EXPECT_EQ(page.GetHangingPos(), 1);
        }
    }
}

TEST_F(SpecialTest, ValuesUnlockTheButtonsAndTheFreeTalkNeedsBoth) {
    Special& page = Make(-1);
    // In button order: value 9 opens button 0, 43 opens button 3 and 64 opens button 7. Button 5
    // stays locked because only one of its two values is set.
    const bool expected[Special::kButtonCount] = {true, false, false, true, false, false, false, true};
    for (int b = 0; b < Special::kButtonCount; ++b) {
        EXPECT_EQ(page.GetPage(0).buttons[b].enabled, expected[b]) << b;
        EXPECT_FALSE(page.GetPage(0).buttons[b].on);
    }
    g_saveData->system.SetValue(10, 1);
    // The new page takes the place of the old one in scene_, so `page` must not be used below this
    // line.
    Special& again = Make(-1);
    EXPECT_TRUE(again.GetPage(0).buttons[1].enabled);
    EXPECT_TRUE(again.GetPage(0).buttons[5].enabled) << "values 9 and 10 both set";
    EXPECT_FALSE(again.GetPage(1).buttons[0].enabled) << "character 1 reads values of her own";
}

TEST_F(SpecialTest, TouchAreasOfTabsButtonsAndBack) {
    Special& page = Make(-1);
    struct Case {
        int x, y;
        int item;
    };
    // Tabs start at y 46 and repeat every 113 units. The first answers up to 157, 158 belongs to
    // none, and 46 + 113 = 159 is the first line of the second. No frame has run, so the areas
    // hold from construction on.
    const Case cases[] = {
        {24, 46, 0},
        {135, 157, 0},
        {80, 158, -1} /* between tabs */,
        {80, 159, 1},
        {80, 46 + 113 * 7 + 5, 7},
        {205, 689, Special::kButtonBase + 0},
        {375, 700, -1} /* between voices */,
        {383, 700, Special::kButtonBase + 1},
        {207, 796, Special::kButtonBase + 3},
        {800, 1028, Special::kButtonBase + 5},
        {900, 1028, -1},
        {1650, 300, Special::kButtonBase + 7},
        {1650, 220, -1},
        {1650, 120, Special::kButtonBase + 6},
        {30, 1000, Special::kBack},
        {960, 300, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(page.GetTouchItem(c.x, c.y), c.item) << c.x << ", " << c.y;
}

TEST_F(SpecialTest, ALockedButtonOnlyPressesAndPlaysTheErrorSound) {
    SystemSoundProbe error(SYSSE_ERROR);
    Special& page = Ready(-1);
    // Button 4 has no value set in SetUp, which makes it a locked one.
    TapPoint(Centre(Special::GetButtonBounds(4)));
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_FALSE(page.GetPage(0).buttons[4].on);
    EXPECT_GT(page.GetPage(0).buttons[4].press.GetCurrentPos(), 0);
    // The story test below sees its next scene within 130 frames, so a press wrongly accepted
    // would have had time to show here.
    for (int i = 0; i < 130; ++i) Frame();
    EXPECT_FALSE(g_nextScene);
    EXPECT_FALSE(page.IsLeaving());
}

TEST_F(SpecialTest, ASecondVoiceReplacesTheFirstAndAVoiceThatCannotPlayEndsAtOnce) {
    Special& page = Ready(-1);
    // No frame runs between the two calls, so the second request meets the first before it has
    // been taken up. The path must be the later one, and the state must be waiting, not playing.
    page.StartVoice("SYS_A0003");
    page.StartVoice("FREETALK_KAV");
    EXPECT_EQ(page.GetVoicePath(), "special/FREETALK_KAV");
    EXPECT_EQ(page.GetVoiceState(), Special::VOICE_WAITING);
    Frame();
    EXPECT_EQ(page.GetVoiceState(), Special::VOICE_PLAYING) << "no music is playing: nothing to wait for";
    EXPECT_TRUE(RunUntilLoaded([&] { return page.GetVoiceState() == Special::VOICE_IDLE; }))
        << "the file is not there";
}

TEST_F(SpecialTest, AnUnlockedVoiceButtonStaysOnAndTheCurrentTabOnlyPlaysTheDecideSound) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    Special& page = Ready(-1);
    TapPoint(Centre(Special::GetButtonBounds(0)));
    EXPECT_TRUE(page.GetPage(0).buttons[0].on);
    Frame();
    EXPECT_EQ(page.GetVoicePath(), "special/SYS_A0003");
    // y 100 lies in the first tab, 46 to 157, which is the current one. The sound count of 2 is
    // the voice button's tap plus this one.
    Tap(80, 100);
    EXPECT_EQ(decide.Plays(), 2u);
    EXPECT_EQ(page.GetPagePos(), 1) << "the page stays";
    Tap(80, 46 + 113 * 2 + 50);
    // Right after the tap the old page may still be moving out, past position 1, or the change may
    // already have happened; either is accepted. The next two waits then pin the change and the
    // arrival of the new page.
    EXPECT_TRUE(page.GetPagePos() > 1 || page.GetCurrent() == 2);
    EXPECT_TRUE(RunUntil([&] { return page.GetCurrent() == 2; }, 30));
    EXPECT_TRUE(RunUntil([&] { return page.GetPagePos() == 1 && page.GetHangingPos() == 1; }, 60));
}

TEST_F(SpecialTest, TheNovelButtonOpensTheChapterOnlyWhenTheScenarioHasIt) {
    struct Case {
        const char* name;
        int chapters;
        bool opens;
    };
    for (const Case& c : {Case{"no chapter", 0, false}, Case{"one chapter", 1, true}}) {
        SCOPED_TRACE(c.name);
        tool::snr::SnrWriter writer;
        writer.Emit8(0);
        writer.AddMusic("theme", "", 0);
        for (int i = 0; i < c.chapters; ++i) writer.AddNovel(0, "Chapter", {"page"});
        LoadScript(writer);
        // A probe for each round, so the error count starts from zero every time.
        SystemSoundProbe error(SYSSE_ERROR);
        // Cleared first, or a scene left by an earlier round would pass for one opened by this
        // tap.
        g_nextScene = nullptr;
        Ready(-1);
        TapPoint(Centre(Special::GetButtonBounds(7)));
        for (int i = 0; i < 125; ++i) Frame();
        EXPECT_EQ(error.Plays(), c.opens ? 0u : 1u);
        ASSERT_EQ(static_cast<bool>(g_nextScene), c.opens);
        if (c.opens) {
            // g_nextScene is a factory: calling it builds the scene, and the caller owns the raw
            // pointer it returns. This one is destroyed at the end of the block, before the script
            // is dropped below.
            std::unique_ptr<Scene> next(g_nextScene());
            EXPECT_NE(dynamic_cast<NovelMode*>(next.get()), nullptr);
        }
        g_script.reset();
    }
}

TEST_F(SpecialTest, AStoryClosesThePageIntoItsSelectorAndBackLeadsToTheSpecialPanel) {
    Ready(-1);
    TapPoint(Centre(Special::GetButtonBounds(3)));
    EXPECT_TRUE(RunUntil([&] { return static_cast<bool>(g_nextScene); }, 130));
    std::unique_ptr<Scene> story(g_nextScene());
    EXPECT_NE(dynamic_cast<ADV*>(story.get()), nullptr);
    // Cleared so that the check after Escape can only see a request made by the second page.
    g_nextScene = nullptr;
    story.reset();

    // Argument 3 stands for a return from a story, so this page is in place at once and Escape
    // meets a page that is free to leave.
    Special& again = Ready(3);
    Press(host::Key::Escape);
    Frame();
    ASSERT_TRUE(g_nextScene);
    EXPECT_TRUE(again.IsLeaving());
    std::unique_ptr<Scene> hub(g_nextScene());
    auto* omake = dynamic_cast<OmakeMode*>(hub.get());
    ASSERT_NE(omake, nullptr);
    EXPECT_EQ(omake->GetCursor(), OmakeMode::TYPE_SPECIAL);
}

}  // namespace
}  // namespace rinto::test
