/*
 * Feeds short markup strings through the message parsers and compares the ordered layouter events,
 * written as one line of text, with an expected line. Most cases go through ParseMessage, which
 * pairs a fresh parser with a fresh recorder so that no events carry over between cases. Pronoun
 * substitution enters through a delegate passed by pointer, either a fixed one defined here or the
 * one that reads the global save data. Other tests call the static readers and the half-width
 * mapping directly, or subclass the parser to watch its hooks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RecordingLayouter.h"
#include "message/DefaultPronouner.h"
#include "message/MessageTextParser.h"
#include "message/PlainTextParser.h"
#include "save/SaveData.h"

namespace rinto::test {
namespace {

// Stands in for real names so the expected events don't depend on save data. Selectors other than
// 0 and 1 share one fallback, which the %9 case relies on.
class NamePronouner : public MessageTextParser::PronounDelegate {
public:
    std::string Transform(MessageTextParser*, char32_t selector) override {
        if (selector == '0') return "山田";
        if (selector == '1') return "@r%0ｱ";  // substituted text is neither mapped nor parsed
        return "？？？";
    }
};

struct ParseCase {
    const char* markup;
    const char* events;
};

// The delegate may be null, which turns substitution off. Callers pass the address of a local
// object, so it has to outlive this call.
std::string ParseMessage(const std::string& markup, MessageTextParser::PronounDelegate* delegate) {
    RecordingLayouter layouter;
    MessageTextParser parser(markup, delegate);
    parser.Parse(&layouter);
    return layouter.events;
}

// Numbers build up digit by digit: 8x5 gives 8, then 80 + 0, then 800 + 5 = 805, while a leading $
// switches to base 16, so $64 is 6 * 16 + 4 = 100. A missing or empty argument reports -1, but the
// command still raises its event. A character after @ that names no command comes out as itself,
// unmapped.
TEST(MessageTextParserTest, EmitsTheEventsOfEveryCommand) {
    const ParseCase cases[] = {
        {"", "begin end"},
        {"AB", "begin A B end"},
        {"@r@k@e@t@|@y@[@]@+@-@<@>", "begin r k e t section sync skip[ skip] lip+ lip- < > end"},
        {"@z150.@c875.@s30.@a200.@w500.@o80.@x1200.",
         "begin size:150 color:875 speed:30 fade:200 wait:500 volume:80 mark:1200 end"},
        {"@vvoice01.@bふりがな.@<字@>", "begin voice:voice01 rubytext:ふりがな < 字 > end"},
        {"@b。.", "begin rubytext:。 end"},  // only the ASCII full stop ends a string
        {"@c875.A", "begin color:875 A end"},
        {"@c.A", "begin color:-1 A end"},
        {"@z$64.x", "begin size:100 x end"},
        {"@c$fF.", "begin color:255 end"},
        {"@c8x5.", "begin color:805 end"},  // a non-digit counts as 0 and still shifts
        {"@c$1g.", "begin color:16 end"},
        {"@z$.", "begin size:0 end"},
        {"@w500", "begin wait:-1 5 0 0 end"},  // no full stop: the argument is read as text
        {"@vname", "begin voice: n a m e end"},
        {"@c99999999999.", "begin color:2147483647 end"},
        {"@U$3042.@U12354.", "begin あ あ end"},
        {"@U$FF71.", "begin ｱ end"},  // the argument is a code point, never mapped
        {"@U.A@U", "begin A end"},    // an empty argument names no character
        {"@@@%@ｱ@Z", "begin @ % ｱ Z end"},
        {"@", "begin end"},
        {"A@", "begin A end"},
        {"@c", "begin color:-1 end"},
        {"A\nB", "begin A U+000A B end"},  // a line feed has no meaning of its own
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ParseMessage(c.markup, nullptr), c.events);
    }
}

// Voicing marks are not combined with the kana before them. They map on their own to ！ and ？, so
// ｶﾞ gives two characters, not が.
TEST(MessageTextParserTest, MapsHalfWidthTextToHiragana) {
    const ParseCase cases[] = {
        {"ｱｲｳ", "begin あ い う end"},
        {"｡｢｣､･ｦｧｯｰ", "begin 。 「 」 、 … を ぁ っ ー end"},
        {"ｶﾞﾊﾟﾝ", "begin か ！ は ？ ん end"},
        {"\xEF\xA3\xB0", "begin U+3000 end"},  // U+F8F0, Shift-JIS 0xA0
        {"ア", "begin ア end"},                // full-width katakana stays
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ParseMessage(c.markup, nullptr), c.events);
    }
}

TEST(MessageTextParserTest, HanToZenCoversTheWholeHalfWidthBlock) {
    EXPECT_EQ(HanToZen(0xFF61), U'。');
    EXPECT_EQ(HanToZen(0xFF71), U'あ');
    EXPECT_EQ(HanToZen(0xFF9C), U'わ');
    EXPECT_EQ(HanToZen(0xFF9D), U'ん');
    EXPECT_EQ(HanToZen(0xFF9E), U'！');
    EXPECT_EQ(HanToZen(0xFF9F), U'？');
    EXPECT_EQ(HanToZen(0xF8F0), U'\u3000');
    // 0xFF60 and 0xFFA0 are the neighbours just outside the mapped range, so an off-by-one at
    // either end fails here.
    for (char32_t code : {U'\0', U'A', char32_t(0xFF60), char32_t(0xFFA0), U'あ'}) {
        EXPECT_EQ(HanToZen(code), code);
    }
    // Covers all 63 codes of the block, so a gap in the mapping shows up even where no exact
    // result is listed above.
    for (char32_t code = 0xFF61; code <= 0xFF9F; ++code) {
        EXPECT_NE(HanToZen(code), code) << static_cast<unsigned>(code);
    }
}

// The character after % is consumed as the selector, so a lone % at the end yields nothing.
// Writing @% keeps the sign as text, and the digit after it then stays text too.
TEST(MessageTextParserTest, SubstitutesPronounsThroughTheDelegate) {
    NamePronouner pronouner;
    const ParseCase cases[] = {
        {"%0さん", "begin 山 田 さ ん end"},
        {"%1", "begin @ r % 0 ｱ end"},
        {"%9", "begin ？ ？ ？ end"},
        {"%", "begin end"},
        {"@%0", "begin % 0 end"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ParseMessage(c.markup, &pronouner), c.events);
    }
    // Without a delegate, % is an ordinary character, even as the last one.
    EXPECT_EQ(ParseMessage("%0%", nullptr), "begin % 0 % end");
}

// Both readers take the cursor by reference and move it only when they find a full stop. For 123.
// that is three digits plus the stop, hence text + 4.
TEST(MessageTextParserTest, ReadValueAndReadStringLeaveTheCursorAfterTheFullStop) {
    const char* text = "123.rest";
    const char* cursor = text;
    EXPECT_EQ(MessageTextParser::ReadValue(cursor), 123);
    EXPECT_EQ(cursor, text + 4);

    cursor = text + 4;
    EXPECT_EQ(MessageTextParser::ReadValue(cursor), -1);  // no full stop: cursor stays
    EXPECT_EQ(cursor, text + 4);

    const char* name = "v01.x";
    cursor = name;
    EXPECT_EQ(MessageTextParser::ReadString(cursor), "v01");
    EXPECT_EQ(cursor, name + 4);
    EXPECT_EQ(MessageTextParser::ReadString(cursor), "");
    EXPECT_EQ(cursor, name + 4);
}

// A subclass filters markup by overriding hooks, as the save menu's title parser does.
class NoRubyParser : public MessageTextParser {
public:
    using MessageTextParser::MessageTextParser;

protected:
    void OnRubyText(TextLayouter*, const std::string&) override {}
    // Receives the code after half-width mapping: ｱ arrives as あ and leaves as ア. Characters given
    // by @U pass through here as well, which is why both come out as ア in the test below.
    void OnChar(TextLayouter* layouter, char32_t code) override {
        MessageTextParser::OnChar(layouter, code == U'あ' ? U'ア' : code);
    }
};

TEST(MessageTextParserTest, HooksSeeEveryEventBeforeTheLayouter) {
    RecordingLayouter layouter;
    NoRubyParser parser("@bよみ.@<ｱ@>@U$3042.", nullptr);
    parser.Parse(&layouter);
    EXPECT_EQ(layouter.events, "begin < ア > ア end");
}

// Markup and pronoun signs are plain text to this parser, and half-width kana stay unmapped. A
// line feed becomes a new-line event unless ignoreNewLines is set, while the tab and carriage
// return are dropped.
TEST(PlainTextParserTest, KeepsEverythingButControlCodes) {
    struct Case {
        const char* text;
        bool ignoreNewLines;
        const char* events;
    } cases[] = {
        {"", false, "begin end"},
        {"@c875.ｱ%0", false, "begin @ c 8 7 5 . ｱ % 0 end"},
        {"A\nB\tC\r", false, "begin A r B C end"},
        {"A\nB", true, "begin A B end"},
        {"A B", false, "begin A U+0020 B end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingLayouter layouter;
        PlainTextParser(c.text, c.ignoreNewLines).Parse(&layouter);
        EXPECT_EQ(layouter.events, c.events);
    }
}

}  // namespace
}  // namespace rinto::test

namespace rinto::test {
namespace {

TEST(DefaultPronounerTest, SubstitutesTheStoredNames) {
    // The save data is global, so the current object is set aside here and put back at the end to
    // keep other tests unaffected.
    std::unique_ptr<SaveData> saved = std::move(g_saveData);
    g_saveData = std::make_unique<SaveData>();
    g_saveData->names[0] = "鈴木";
    g_saveData->names[1] = "ｱ@r";
    DefaultPronouner pronouner;
    EXPECT_EQ(ParseMessage("%0さん%1%9", &pronouner), "begin 鈴 木 さ ん ｱ @ r ？ ？ ？ end");

    // A pronouner that kept the names reads no save data any more: a worker may use it.
    DefaultPronouner kept;
    // Has to come before the name changes below, since it fixes the names as they are at this
    // moment.
    kept.KeepNames();
    g_saveData->names[0] = "佐藤";
    EXPECT_EQ(ParseMessage("%0%1", &kept), "begin 鈴 木 ｱ @ r end");
    EXPECT_EQ(ParseMessage("%0", &pronouner), "begin 佐 藤 end");

    // With no save data, the plain pronouner falls back to the default names, while the one that
    // kept its names still answers with the old one.
    g_saveData.reset();
    EXPECT_EQ(pronouner.Transform(nullptr, '0'), SaveData::defaultName[0]);
    EXPECT_EQ(pronouner.Transform(nullptr, '1'), SaveData::defaultName[1]);
    EXPECT_EQ(kept.Transform(nullptr, '0'), "鈴木");
    g_saveData = std::move(saved);
}

}  // namespace
}  // namespace rinto::test
