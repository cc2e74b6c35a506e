#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFont.h"
#include "message/MessageLayerLayouter.h"
#include "message/MessageTextParser.h"

namespace rinto::test {
namespace {

using Layouter = MessageTextLayouter;

class MessageLayerLayouterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { font_ = MakeTestFont(); }
    static void TearDownTestSuite() { font_.reset(); }

    void Layout(MessageLayer::LAYOUT layout, const std::string& markup, float width = 100) {
        Layouter::Config config;
        config.width = width;
        config.align = 1;
        config.fontSize = 10;
        config.lineSpacing = 2;
        config.rubySpace = 1;
        layouter_ = std::make_unique<MessageLayer::Layouter>(layout, font_.get(), config,
                                                             Layouter::DefaultParam{999, 50, 200});
        MessageTextParser(markup, nullptr).Parse(layouter_.get());
    }

    std::vector<const Layouter::Char*> CharsOfLine(int line) const {
        std::vector<const Layouter::Char*> chars;
        for (const auto* command : layouter_->GetCommands()) {
            if (command->type != Layouter::TYPE_CHAR || command->line != line) continue;
            const auto* c = static_cast<const Layouter::Char*>(command);
            if (!c->ruby) chars.push_back(c);
        }
        return chars;
    }

    static std::unique_ptr<Font> font_;
    std::unique_ptr<MessageLayer::Layouter> layouter_;
};

std::unique_ptr<Font> MessageLayerLayouterTest::font_;

TEST_F(MessageLayerLayouterTest, CentresTheNameInItsPlateAndShowsItAtOnce) {
    Layout(MessageLayer::LAYOUT_WINDOW0, "@z200.@s0.あい@rう");
    const auto& lines = layouter_->GetLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].width, 334);
    EXPECT_FLOAT_EQ(lines[0].rubyHeight, 0);  // no ruby band over the name
    const auto name = CharsOfLine(0);
    ASSERT_EQ(name.size(), 2u);
    EXPECT_FLOAT_EQ(name[0]->x, (334 - 20) / 2.0f);
    EXPECT_FLOAT_EQ(name[0]->advance, 10);  // the name ignores the text size
    EXPECT_FLOAT_EQ(name[1]->time, 0);
    EXPECT_FLOAT_EQ(name[1]->fade, 0);
    // The body starts at the top of the text block and at the pace of the markup.
    EXPECT_FLOAT_EQ(lines[1].top, 0);
    const auto body = CharsOfLine(1);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_FLOAT_EQ(body[0]->x, 0);
    EXPECT_FLOAT_EQ(body[0]->time, 0);
    EXPECT_GT(body[0]->fade, 0);

    Layout(MessageLayer::LAYOUT_WINDOW1, "@r本");
    EXPECT_FLOAT_EQ(layouter_->GetLines()[0].width, 0);  // no name: nothing to widen
    Layout(MessageLayer::LAYOUT_WINDOW1,
           "ああああああああああああああああああああああああああああああああああああああああ@r本", 1000);
    EXPECT_FLOAT_EQ(layouter_->GetLines()[0].width, 400);  // a long name is not narrowed
    EXPECT_FLOAT_EQ(CharsOfLine(0)[0]->x, 0);
}

TEST_F(MessageLayerLayouterTest, LayoutsWithoutWindowDropTheName) {
    for (MessageLayer::LAYOUT layout : {MessageLayer::LAYOUT_NOWINDOW, MessageLayer::LAYOUT_TOP}) {
        SCOPED_TRACE(layout);
        Layout(layout, "あい@r@bよ.@<う@>え");
        const auto line0 = CharsOfLine(0);
        ASSERT_EQ(line0.size(), 2u);
        EXPECT_EQ(line0[0]->code, U'う');
        EXPECT_FLOAT_EQ(line0[0]->x, 0);
        EXPECT_EQ(layouter_->GetLines().size(), 1u);
    }
}

TEST_F(MessageLayerLayouterTest, HangsQuotedLinesUnderTheBracketUntilTheQuoteCloses) {
    // 「 and 14 あ in W = 100: the first line holds ten characters; the rest hang by one bracket.
    std::string body = "「";
    for (int i = 0; i < 24; ++i) body += "あ";
    Layout(MessageLayer::LAYOUT_WINDOW0, "名@r" + body + "@rあ" + std::string("」") + "@rいいい");
    const auto first = CharsOfLine(1);
    ASSERT_EQ(first.size(), 10u);
    EXPECT_FLOAT_EQ(first[0]->x, 0);
    const auto second = CharsOfLine(2);
    ASSERT_EQ(second.size(), 9u);  // wrapped at W minus the indent
    EXPECT_FLOAT_EQ(second[0]->x, 10);
    const auto third = CharsOfLine(3);
    ASSERT_EQ(third.size(), 6u);
    EXPECT_FLOAT_EQ(third[0]->x, 10);
    // The paragraph in which 」 was read is the last one indented.
    const auto closing = CharsOfLine(4);
    ASSERT_EQ(closing.size(), 2u);
    EXPECT_FLOAT_EQ(closing[0]->x, 10);
    const auto after = CharsOfLine(5);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_FLOAT_EQ(after[0]->x, 0);

    // A quote closed in its own paragraph hangs nothing.
    Layout(MessageLayer::LAYOUT_WINDOW0, "名@r" + body + "」");
    EXPECT_FLOAT_EQ(CharsOfLine(2)[0]->x, 0);
}

}  // namespace
}  // namespace rinto::test
