// The word list over a plain atlas and a glossary compiled for each test: the rows' states from
// the save data's tips flags, the first opening of a met word (its "new" mark gone in 3 frames,
// its opened bit set in memory for the next save), the error sound of an unmet word, the scroll
// range and bar of short and long lists, dragging, flinging, the wheel and the keys, and leaving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "SystemSoundProbe.h"
#include "save/AchieveData.h"
#include "script/Script.h"
#include "snr/Compiler.h"
#include "sound/SystemSound.h"
#include "ui/WordList.h"

namespace rinto::test {
namespace {

const std::vector<const char*> kSprites = {"bg",  "window",    "caption", "completed", "back", "back_flash",
                                           "obi", "separator", "new",     "cur",       "flash"};

// A glossary of `count` words w0, w1, ... whose texts are the font's characters.
std::unique_ptr<Script> Glossary(int count) {
    // Builds the source text and compiles it in memory. A compile error is reported with
    // ADD_FAILURE and null comes back, as ASSERT cannot be used in a function with a result; Open
    // stops on the null.
    std::string source;
    for (int i = 0; i < count; ++i) {
        source += "word w" + std::to_string(i) + " \"あい\" \"本文\" \"うえお@r%1\"\n";
    }
    // With a count of 0 this message is the whole script.
    source += "MSGSET text=\"@rあ\" wait=true\n";
    tool::snr::Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile({{"words.scn", source}}, image)) {
        ADD_FAILURE() << compiler.FormatDiagnostics();
        return nullptr;
    }
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

// The middle of row `row` with the list unscrolled.
Point RowCentre(int row) {
    // Row 2, for example, gives two pitches plus 40 below the top of the list. Once the list has
    // scrolled, the same point lies on another row.
    return Point(WordList::kRowLeft + 100,
                 WordList::kListTop + WordList::kPitch * static_cast<float>(row) + 40);
}

class WordListTest : public MenuFixture {
protected:
    void TearDown() override {
        // The script goes last, so whatever the base takes down can still read it.
        MenuFixture::TearDown();
        g_script.reset();
    }
    // A list of `count` words; `met` and `opened` rows marked in the save data first.
    void Open(int count, const std::vector<int>& met, const std::vector<int>& opened = {}) {
        // The order matters: the list is made from the glossary and from the flags, so both have
        // to be in place before it. A word uses two bits, met at 2 * row and opened at 2 * row +
        // 1, so row 3 has bits 6 and 7.
        g_script = Glossary(count);
        ASSERT_TRUE(g_script);
        for (int row : met) AchieveData::Mark(g_saveData->achieve.tipsFlags, 2u * static_cast<u32>(row));
        for (int row : opened)
            AchieveData::Mark(g_saveData->achieve.tipsFlags, 2u * static_cast<u32>(row) + 1);
        MountAtlas("/wordlist.txa", kSprites);
        auto list = std::make_unique<WordList>([this](int result) { results_.push_back(result); });
        // task_ owns the list and list_ only looks at it, so list_ dangles as soon as task_ is
        // reset or replaced.
        list_ = list.get();
        task_ = std::move(list);
        ASSERT_TRUE(RunUntil([&] { return list_->GetOpening() >= 1; }));
        Frame();
    }
    bool Opened(int row) const {
        // Asks the save data and not the list, so it shows what a save would write.
        return AchieveData::IsMarked(g_saveData->achieve.tipsFlags, 2u * static_cast<u32>(row) + 1);
    }

    WordList* list_ = nullptr;
    std::vector<int> results_;
};

TEST_F(WordListTest, TheScrollRangeIsNoneUntilTheWordsOverflowTheWindow) {
    struct Case {
        int count;
        float range;
    };
    // A row takes 97 and the window 801. Eight rows make 776 and fit, so the range is 0 and not
    // negative; nine make 873, which leaves 72 to scroll; fourteen make 1358 and leave 557.
    const Case cases[] = {{0, 0}, {3, 0}, {8, 0}, {9, 9 * 97 - 801}, {14, 14 * 97 - 801}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_FLOAT_EQ(WordList::ScrollRange(c.count), c.range);
    }
}

TEST_F(WordListTest, RowsShowTheirStateAndAFirstOpeningClearsNewAndMarksTheBit) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    // Word 2 is left unmet between met ones, so each of the three states has a row.
    Open(4, {0, 1, 3}, {1});
    EXPECT_EQ(list_->GetEntry(0).state, WordList::STATE_MET);
    EXPECT_EQ(list_->GetEntry(1).state, WordList::STATE_OPENED);
    EXPECT_EQ(list_->GetEntry(2).state, WordList::STATE_UNMET);
    EXPECT_FLOAT_EQ(list_->GetEntry(0).fresh.GetCurrentPos(), 1) << "met, never opened: new";
    EXPECT_FLOAT_EQ(list_->GetEntry(1).fresh.GetCurrentPos(), 0);

    Tap(RowCentre(0));
    EXPECT_EQ(decide.Plays(), 1u);
    EXPECT_EQ(list_->GetShown(), 0);
    EXPECT_EQ(list_->GetEntry(0).state, WordList::STATE_OPENED);
    EXPECT_TRUE(Opened(0)) << "held in memory for the next save";
    Frame();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(list_->GetEntry(0).fresh.GetCurrentPos(), 0) << "the mark is gone in 3 frames";
    // Words 2 and 3 are still unopened.
    EXPECT_FALSE(list_->IsCompleted());
    // Tapped while word 0 is shown: an open text does not keep the other rows from being opened.
    Tap(RowCentre(3));
    EXPECT_TRUE(Opened(3));
    EXPECT_FALSE(Opened(2));
}

TEST_F(WordListTest, AnUnmetWordPlaysTheErrorSoundAndShowsNothing) {
    SystemSoundProbe error(SYSSE_ERROR);
    Open(3, {1});
    Tap(RowCentre(0));
    EXPECT_EQ(error.Plays(), 1u);
    EXPECT_EQ(list_->GetShown(), -1);
    EXPECT_FALSE(Opened(0));
    EXPECT_EQ(list_->GetEntry(0).state, WordList::STATE_UNMET);
}

TEST_F(WordListTest, EveryWordOpenedShowsTheBadge) {
    // Word 0 is opened in the save data already, so the one tap on word 1 completes the list.
    Open(2, {0, 1}, {0});
    EXPECT_FALSE(list_->IsCompleted());
    Tap(RowCentre(1));
    EXPECT_TRUE(list_->IsCompleted());
}

TEST_F(WordListTest, AShortListNeitherScrollsNorShowsItsBar) {
    Open(3, {0, 1, 2});
    EXPECT_FALSE(list_->IsScrollBarShown());
    const Point from = RowCentre(2);
    touch_.Touch(host::TouchPhase::Began, static_cast<int>(from.x), static_cast<int>(from.y));
    Frame();
    // A slow pull upwards in steps of 60, the direction that would scroll a longer list. The wheel
    // and the End key then try the same in their own ways.
    for (int y = static_cast<int>(from.y); y > 200; y -= 60) {
        touch_.Touch(host::TouchPhase::Moved, static_cast<int>(from.x), y);
        Frame();
    }
    touch_.Touch(host::TouchPhase::Ended, static_cast<int>(from.x), 200);
    for (int i = 0; i < 30; ++i) Frame();
    touch_.Wheel(-3);
    Frame();
    Press(host::Key::End);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FLOAT_EQ(list_->GetScroll(), 0);
    // The keys still move the focus to the last row, although there is nothing to scroll.
    EXPECT_EQ(list_->GetFocus(), 2);
}

TEST_F(WordListTest, ALongListScrollsByDragFlingWheelAndKeysWithinItsRange) {
    const int count = 14;
    Open(count, {0});
    const float range = WordList::ScrollRange(count);
    EXPECT_TRUE(list_->IsScrollBarShown());

    touch_.Wheel(-2);
    Frame();
    EXPECT_FLOAT_EQ(list_->GetScroll(), 2 * WordList::kPitch) << "a notch is a row";

    // A fast flick upwards throws the list to its end, and no further.
    const int x = static_cast<int>(RowCentre(0).x);
    // The list stands at 194 after the wheel. The finger travels 150, so by following it the list
    // would come to about 344, short of the end at 557; the rest has to come from the fling.
    touch_.Touch(host::TouchPhase::Began, x, 900);
    Frame();
    for (int y = 850; y >= 750; y -= 50) {
        touch_.Touch(host::TouchPhase::Moved, x, y);
        Frame();
    }
    touch_.Touch(host::TouchPhase::Ended, x, 750);
    Frame();
    // Taken one frame after the release, as the mark the fling must pass.
    const float thrown = list_->GetScroll();
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_GT(list_->GetScroll(), thrown) << "the fling carries on after the finger";
    EXPECT_FLOAT_EQ(list_->GetScroll(), range);

    Press(host::Key::Home);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(list_->GetFocus(), 0);
    EXPECT_FLOAT_EQ(list_->GetScroll(), 0) << "the focus is scrolled into view";
    Press(host::Key::End);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(list_->GetFocus(), count - 1);
    EXPECT_FLOAT_EQ(list_->GetScroll(), range);
    // The list is scrolled by 557, so a touch 40 below its top is at 597, and 597 / 97 falls in
    // row 6. The expected value gets there as 557 / 97 = 5, the row cut by the upper edge, plus 1.
    EXPECT_EQ(list_->GetTouchRow(static_cast<int>(RowCentre(0).x), static_cast<int>(WordList::kListTop + 40)),
              static_cast<int>(range / WordList::kPitch) + 1)
        << "a touch finds the row under it in the scrolled list";
}

TEST_F(WordListTest, EscapeAndTheBackButtonLeave) {
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "Escape" : "the back button");
        // Emptied because both rounds share the vector, and the check below compares all of it.
        results_.clear();
        Open(3, {0});
        if (how == 0) {
            Press(host::Key::Escape);
        } else {
            Tap(Point(WordList::kBackLeft + 50, WordList::kBackTop + 50));
        }
        ASSERT_TRUE(RunUntil([&] { return task_->IsKilled(); }));
        // Leaving reports twice, first 0 and then 1, and both have come by the time the task is
        // killed.
        EXPECT_EQ(results_, (std::vector<int>{0, 1}));
        // The finished list is let go before the next round makes a new script and list.
        task_.reset();
    }
}

}  // namespace
}  // namespace rinto::test
