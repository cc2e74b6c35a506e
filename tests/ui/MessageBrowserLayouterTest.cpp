// How the backlog lays out one entry: the speaker icon that colours the name, the voices it
// counts, the height it takes, and the marked-up text of every kind of entry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "adv/StoryFixture.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "message/DefaultPronouner.h"
#include "message/TestFont.h"
#include "ui/MessageBrowser.h"
#include "ui/MessageBrowserLayouter.h"

namespace rinto::test {
namespace {

using Layouter = MessageBrowser::Layouter;
using Page = MessageBrowser::PageInfo;

// The scenario's texts are Shift_JIS.
std::string ToSJIS(const char* utf8) {
    return SJIS::FromUTF16(UTF::ToUTF16(utf8));
}

// A message entry over `sjis`, which must outlive it.
Page Message(const std::string& sjis) {
    Page page;
    page.type = MessageBrowser::TYPE_MESSAGE;
    page.text = sjis.c_str();
    return page;
}

class BrowserLayouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = MakeTestFont();
        // Voices of "ka" belong to character 0, "ke" to 1, "zz" to character 12 only.
        script_ = CompileStory("voicemask \"ka*\" 1\nvoicemask \"ke*\" 2\nvoicemask \"zz*\" 0x1000\nexit\n");
        ASSERT_TRUE(script_);
        layouter_ = std::make_unique<Layouter>(font_.get(), script_.get(), "Hiyori");
    }

    std::unique_ptr<Font> font_;
    std::unique_ptr<Script> script_;
    std::unique_ptr<Layouter> layouter_;
    DefaultPronouner pronouner_;
};

TEST_F(BrowserLayouterTest, TheSpeakerIconComesFromTheLastKnownVoiceThenTheName) {
    const struct Case {
        const char* text;
        int icon;
        bool name;
        int voices;
    } cases[] = {
        {"Hiyori@rあい", Layouter::kIconHeroine, true, 0},
        {"Akane@rあい", Layouter::kIconOther, true, 0},
        {"Akane@r@vka01.あい", 0, true, 1},
        {"@vke01.Akane@rあい", 1, true, 1},
        {"Hiyori@r@vke01.あい", 1, true, 1},
        // Characters past the icon table's rows share the icon of any other speaker.
        {"Hiyori@r@vzz01.あい", Layouter::kIconOther, true, 1},
        // A voice without a known character leaves the icon of the name.
        {"Hiyori@r@vqq01.あい", Layouter::kIconHeroine, true, 1},
        {"Akane@r@vke01.あい@vqq01.う", 1, true, 2},
        {"Akane@r@vqq01.あい@vka01.う", 0, true, 2},
        // Without a name there is no name line: the icon colours nothing.
        {"@r@vka01.あい", 0, false, 1},
        {"@rあい", -1, false, 0},
        {"Akane@r@v.あい", Layouter::kIconOther, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = ToSJIS(c.text);
        layouter_->Lay(Message(text), &pronouner_);
        EXPECT_EQ(layouter_->GetSpeakerIcon(), c.icon);
        EXPECT_EQ(layouter_->HasName(), c.name);
        EXPECT_EQ(layouter_->GetVoiceCount(), c.voices);
        // The name, when there is one, is line 0; the body follows it.
        int lines = 0;
        for (const MessageTextLayouter::Command* command : layouter_->GetCommands()) {
            if (command->type == MessageTextLayouter::TYPE_CHAR) lines = std::max(lines, command->line + 1);
        }
        EXPECT_EQ(lines, c.name ? 2 : 1);
    }
}

TEST_F(BrowserLayouterTest, IconsOfMasks) {
    const struct {
        int mask, icon;
    } cases[] = {{0, -1},     {1, 0},     {6, 1},
                 {0x80, 7},   {0x100, 8}, {0x1000, 8},
                 {0x1001, 0}, {-1, 0},    {static_cast<int>(0x80000000u), 8}};
    for (const auto& c : cases) EXPECT_EQ(Layouter::IconOfMask(c.mask), c.icon) << c.mask;
}

TEST_F(BrowserLayouterTest, MeasuringGivesTheHeightAndTheVoices) {
    // Lines of the test font at 52 pixels: 52 plus 12 above and 4 below.
    const struct Case {
        const char* text;
        int height;
        int voices;
    } cases[] = {
        {"@rあい", 68 + 64, 0},
        {"Akane@r@vka01.あい@r@vke01.う", 3 * 68 + 64, 2},
        // A body of 40 characters of 52 pixels wraps at 1584: 30 on the first line.
        {"@rああああああああああああああああああああああああああああああああああああああああ", 2 * 68 + 64,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = ToSJIS(c.text);
        Page page = Message(text);
        EXPECT_EQ(layouter_->Measure(page, &pronouner_), c.height);
        EXPECT_EQ(page.voices, c.voices);
    }
}

TEST(BrowserMakeStringTest, EveryKindOfEntry) {
    const struct Case {
        int type;
        const char* prompt;
        const char* text;
        const char* markup;
    } cases[] = {
        {MessageBrowser::TYPE_MESSAGE, "", "ひより@r「おはよう。」", "ひより@r「おはよう。」"},
        // The attributes of a choice's item are not shown.
        {MessageBrowser::TYPE_CHOICE, "どちらへ？", "右へ#ed=bad", "@r《どちらへ？》@r右へ"},
        {MessageBrowser::TYPE_CHOICE, "", "右へ", "@r《》@r右へ"},
        {MessageBrowser::TYPE_CHAPTER, "第一章", "朝", "@r第一章 朝"},
        {MessageBrowser::TYPE_CHAPTER, "第一章", "", "@r第一章"},
        {MessageBrowser::TYPE_CHAPTER, "?", "?", "@r? ?"},
        {7, "a", "b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        const std::string prompt = ToSJIS(c.prompt);
        const std::string text = ToSJIS(c.text);
        Page page;
        page.type = static_cast<u8>(c.type);
        page.prompt = prompt.c_str();
        page.text = text.c_str();
        EXPECT_EQ(MessageBrowser::MakeString(page), c.markup);
    }
}

}  // namespace
}  // namespace rinto::test
