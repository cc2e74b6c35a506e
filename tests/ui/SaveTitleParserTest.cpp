// A slot's message on one line: only characters, and two sentences kept apart where a line
// break followed "！" or "？".
#include <gtest/gtest.h>

#include <string>

#include "message/DefaultPronouner.h"
#include "message/RecordingLayouter.h"
#include "ui/SaveTitleParser.h"

namespace rinto::test {
namespace {

TEST(SaveTitleParserTest, KeepsOnlyTheCharactersOnOneLine) {
    struct Case {
        const char* text;
        const char* events;
    };
    const Case cases[] = {
        {"A？@rB", "begin A ？ U+3000 B end"},
        {"A！@rB", "begin A ！ U+3000 B end"},
        {"A。@rB@rC", "begin A 。 B C end"},
        {"@rA？@r@rB", "begin A ？ U+3000 B end"},
        {"@c900.赤@c.い@k@s50.字@w500.@v01.", "begin 赤 い 字 end"},
        {"@bかんじ.@<漢字@>", "begin 漢 字 end"},
    };
    DefaultPronouner pronouner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SaveTitleParser parser(c.text, &pronouner);
        RecordingLayouter layouter;
        parser.Parse(&layouter);
        EXPECT_EQ(layouter.events, c.events);
    }
}

}  // namespace
}  // namespace rinto::test
