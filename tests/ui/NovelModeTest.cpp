// The novel reader over a small scenario: the title and pages laid out from the chapter, the
// cover turned by a tap, the scroll range of short and long chapters, scrolling and flinging,
// a chapter the scenario lacks, and leaving through the question.
#include <gtest/gtest.h>

#include <memory>

#include "ExtrasFixture.h"
#include "SystemSoundProbe.h"
#include "graphics/Font.h"
#include "message/TestFont.h"
#include "ui/NovelMode.h"

namespace rinto::test {
namespace {

// A line of the 60-unit font with the room for ruby above it.
constexpr float kLine = 84;

class NovelModeTest : public ExtrasFixture {
protected:
    void SetUp() override {
        ExtrasFixture::SetUp();
        g_sysFont = MakeTestFont();
        tool::snr::SnrWriter writer;
        writer.Emit8(0);
        writer.AddMusic("theme", "", 0);
        writer.AddMusic("ame", "", 1);
        // 24 glyphs of 60 make a line of the 1440-wide text.
        writer.AddNovel(1, "Title@rTwo", {std::string(24, 'a'), std::string(30, 'b'), std::string(10, 'c')});
        writer.AddNovel(0, "Long", std::vector<std::string>(12, std::string(48, 'd')));
        LoadScript(writer);
    }
    void TearDown() override {
        ExtrasFixture::TearDown();
        g_sysFont.reset();
    }
    NovelMode& Make(int chapter) {
        scene_ = std::make_unique<NovelMode>(chapter);
        frames_ = 0;
        return Novel();
    }
    NovelMode& Novel() { return static_cast<NovelMode&>(*scene_); }
    NovelMode& Opened(int chapter) {
        NovelMode& novel = Make(chapter);
        EXPECT_TRUE(RunUntil([&] { return novel.IsOpened(); }));
        return novel;
    }
};

TEST_F(NovelModeTest, TheChapterLaysOutItsTitleAndStacksItsPages60Apart) {
    NovelMode& novel = Make(0);
    EXPECT_EQ(novel.GetMusic(), 1);
    EXPECT_EQ(novel.GetTitle().GetContentSize().height, 2 * kLine);
    ASSERT_EQ(novel.GetPageCount(), 3u);
    // One line, two lines, one line, with two gaps.
    EXPECT_EQ(novel.GetTotalHeight(), kLine + 60 + 2 * kLine + 60 + kLine);
}

TEST_F(NovelModeTest, AChapterShorterThanTheViewNeverScrolls) {
    struct Case {
        float total;
        float max;
        bool bar;
    };
    const Case cases[] = {{300, 0, false}, {900, 0, false}, {904, 0, true}, {1000, 96, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        NovelMode& novel = Make(0);
        novel.SetTotalHeight(c.total);
        EXPECT_EQ(novel.SaturateY(500), c.max);
        EXPECT_EQ(novel.SaturateY(-20), 0);
        EXPECT_EQ(novel.HasScrollBar(), c.bar);
    }
}

TEST_F(NovelModeTest, ATapTurnsTheCoverAndThenTheTextScrollsWithinItsRange) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    NovelMode& novel = Opened(1);
    // Twelve pages of two lines and the eleven gaps between them.
    const float total = 12 * 2 * kLine + 11 * 60;
    ASSERT_EQ(novel.GetTotalHeight(), total);
    Drag(900, 700, 0, -300, 6);
    EXPECT_EQ(novel.GetScroll(), 0) << "the cover does not scroll";
    Tap(900, 500);
    EXPECT_TRUE(novel.IsReading());
    EXPECT_EQ(decide.Plays(), 1u);
    Tap(900, 500);
    EXPECT_EQ(decide.Plays(), 1u) << "taps on the text do nothing";
    Drag(900, 700, 0, -300, 6);
    EXPECT_EQ(novel.GetScroll(), 300);
    Drag(900, 200, 0, 800, 8);
    EXPECT_EQ(novel.GetScroll(), 0);
    Press(host::Key::Down);
    EXPECT_GT(novel.GetScroll(), 0);
    // A fling runs on and stops at the end of the range.
    touch_.Touch(host::TouchPhase::Began, 900, 900);
    Frame();
    for (int i = 1; i <= 3; ++i) {
        touch_.Touch(host::TouchPhase::Moved, 900, 900 - 200 * i);
        Frame();
    }
    touch_.Touch(host::TouchPhase::Ended, 900, 300);
    Frame();
    EXPECT_NE(novel.GetVelocity(), 0);
    EXPECT_TRUE(RunUntil([&] { return novel.GetVelocity() == 0; }, 600));
    EXPECT_EQ(novel.GetScroll(), total - 904);
}

TEST_F(NovelModeTest, AChapterTheScenarioLacksPlaysTheErrorSoundAndShowsNothing) {
    SystemSoundProbe error(SYSSE_ERROR);
    NovelMode& novel = Make(2);
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(novel.GetPageCount(), 0u);
    EXPECT_EQ(novel.GetTotalHeight(), 0);
    EXPECT_FALSE(novel.GetTitle());
}

TEST_F(NovelModeTest, LeavingAsksFirstAndOnlyYesLeaves) {
    NovelMode& novel = Opened(0);
    Tap(1840, 1027);
    EXPECT_TRUE(RunUntil([&] { return novel.IsAsking(); }, 5));
    for (int i = 0; i < 30; ++i) Frame();
    Press(host::Key::Enter);
    EXPECT_TRUE(RunUntil([&] { return !novel.IsAsking(); }, 120)) << "\"No\" is chosen first";
    EXPECT_FALSE(g_nextScene);
    Press(host::Key::Escape);
    EXPECT_TRUE(RunUntil([&] { return novel.IsAsking(); }, 5));
    for (int i = 0; i < 30; ++i) Frame();
    Press(host::Key::Left);
    Press(host::Key::Enter);
    EXPECT_TRUE(RunUntil([&] { return static_cast<bool>(g_nextScene); }, 120));
    EXPECT_FALSE(novel.IsAsking());
}

}  // namespace
}  // namespace rinto::test
