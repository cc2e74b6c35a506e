// The edit field of the text-input dialog: a limit counted in code points whatever their UTF-8
// length, typed and pasted text cut at it, one code point per backspace, the caret, and the input
// method's composition kept out of the text until it is typed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/TextField.h"

namespace host {
namespace {

TEST(TextFieldTest, EditsCountAndCutByCodePoints) {
    // One row: a field is built with maxLength and start, edit runs on it, then the text and the
    // caret are compared.
    struct Case {
        const char* name;
        // 0 means no limit, as the rows that grow past nothing show.
        int maxLength;
        const char* start;
        std::function<void(TextField&)> edit;
        const char* text;
        // Counted in code points, not bytes: 3 after 𠮷野家, which is ten bytes long.
        size_t caret;
    };
    const Case cases[] = {
        {"a start longer than the limit is cut", 4, "春日ひより", [](TextField&) {}, "春日ひよ", 4},
        {"typing stops at the limit", 4, "春日", [](TextField& f) { f.Insert("美咲さん"); }, "春日美咲", 4},
        {"four-byte code points count one each", 3, "", [](TextField& f) { f.Insert("𠮷野家です"); },
         "𠮷野家", 3},
        {"a paste drops line breaks and tabs", 0, "", [](TextField& f) { f.Insert("桜\r\n坂\t道"); },
         "桜坂道", 3},
        {"a full field takes nothing", 2, "春日", [](TextField& f) { f.Insert("x"); }, "春日", 2},
        {"backspace takes one code point, not one byte", 0, "𠮷田",
         [](TextField& f) {
             // The first press takes 田, three bytes, and the second 𠮷, four bytes.
             f.Backspace();
             f.Backspace();
         },
         "", 0},
        {"backspace at the start does nothing", 0, "春日",
         [](TextField& f) {
             // Backspace reports whether it removed anything, so at the start it returns false.
             f.CaretToStart();
             EXPECT_FALSE(f.Backspace());
         },
         "春日", 0},
        {"typing at the caret inserts there", 4, "春ひ",
         [](TextField& f) {
             // The caret goes from 2 to 1. Two of the four places are free, so two of the three 日
             // go in before ひ and the caret ends at 1 + 2 = 3.
             f.MoveCaret(-1);
             f.Insert("日日日");
         },
         "春日日ひ", 3},
        {"delete takes the code point after the caret", 0, "春日",
         [](TextField& f) {
             f.CaretToStart();
             f.Delete();
         },
         "日", 0},
        {"the caret stops at both ends", 0, "春日",
         [](TextField& f) {
             // From 2 the caret stops at 0, steps to 1, then stops at 2 again.
             f.MoveCaret(-5);
             f.MoveCaret(1);
             f.MoveCaret(9);
         },
         "春日", 2},
        {"malformed bytes become the replacement character", 0, "a\xff", [](TextField&) {}, "a\xEF\xBF\xBD",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextField field(c.maxLength);
        // SetText applies the limit too and leaves the caret at the end, which the rows with an
        // empty edit rely on.
        field.SetText(c.start);
        c.edit(field);
        EXPECT_EQ(field.Text(), c.text);
        EXPECT_EQ(field.Caret(), c.caret);
    }
}

TEST(TextFieldTest, TheCompositionStaysOutOfTheTextUntilTyped) {
    TextField field(4);
    field.SetText("春日");
    field.MoveCaret(-1);
    // Three more code points on top of two would pass the limit of four, but a composition is not
    // measured against it.
    field.SetComposition("みさき");
    EXPECT_TRUE(field.Composing());
    EXPECT_EQ(field.Text(), "春日") << "not counted, not kept";
    EXPECT_EQ(field.TextBeforeCaret(), "春");
    EXPECT_EQ(field.TextAfterCaret(), "日");
    // The two typed code points go in at the caret, between 春 and 日, and fill the field to its
    // limit.
    field.Insert("美咲");
    EXPECT_FALSE(field.Composing()) << "what is typed ends it";
    EXPECT_EQ(field.Text(), "春美咲日");
    // An empty composition ends composing and puts nothing into the text, as when the input method
    // gives up.
    field.SetComposition("x");
    field.SetComposition("");
    EXPECT_FALSE(field.Composing());
    EXPECT_EQ(field.Text(), "春美咲日");
}

}  // namespace
}  // namespace host
