/*
 * Feeds markup through MessageTextParser into a MessageTextLayouter and checks the commands and
 * lines that come out: where lines break, where characters and ruby stand, when they appear and
 * how voices, sections and waits are numbered. BaseConfig and the test font give round numbers, so
 * expected values can be worked out by hand. Layout must run first; Lines, Chars and Commands then
 * filter the resulting command list. The pointers they return belong to the current layouter and
 * die with the next call of Layout.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestFont.h"
#include "base/UTF.h"
#include "message/MessageTextLayouter.h"
#include "message/MessageTextParser.h"

namespace rinto::test {
namespace {

using Layouter = MessageTextLayouter;

// Font size 10 over a font of ascent 8 + descent 2: one font pixel is one screen pixel, a
// glyph advances 10, ruby (0.4 × 10) advances 4, and at speed 50 a character takes 0.0125 s.
constexpr float kCharTime = 10 * 0.00125f;

// Ten full-width characters fill a line exactly. Lines start at the left and reserve no ruby band
// unless they contain ruby; tests change single fields from here.
Layouter::Config BaseConfig() {
    Layouter::Config config;
    config.width = 100;
    config.align = 1;
    config.fontSize = 10;
    config.pitch = 1.0f;
    config.kinsoku = 1;
    config.rubySpace = 0;
    config.wordWrap = 1;
    return config;
}

class MessageTextLayouterTest : public ::testing::Test {
protected:
    // The font is built once for the suite. The layouter gets a bare pointer to it, which holds
    // because the fixtures are gone before the suite is torn down.
    static void SetUpTestSuite() { font_ = MakeTestFont(); }
    static void TearDownTestSuite() { font_.reset(); }

    void Layout(const std::string& markup, const Layouter::Config& config = BaseConfig()) {
        // The defaults are colour 999, speed 50 and a fade of 200 ms; markup such as @c. or @s.
        // with no number returns to them. Each call builds a new layouter, so nothing carries over
        // from the previous text.
        layouter_ = std::make_unique<Layouter>(font_.get(), config, Layouter::DefaultParam{999, 50, 200});
        MessageTextParser(markup, nullptr).Parse(layouter_.get());
    }

    // Non-ruby characters in command order, with "/" between lines.
    std::string Lines() const {
        // Relies on command order matching text order, which holds as long as the markup does not
        // turn back the clock. An empty line has no characters and adds no second slash:
        // "ああ@rい@r@rう" yields "ああ/い/う".
        std::string text;
        int line = -1;
        for (const Layouter::Char* c : Chars(false)) {
            if (line >= 0 && c->line != line) text += '/';
            line = c->line;
            text += UTF::ToUTF8(std::u32string(1, c->code));
        }
        return text;
    }

    // Separates base text from ruby, which share one command type and differ only in the ruby
    // flag.
    std::vector<const Layouter::Char*> Chars(bool ruby) const {
        std::vector<const Layouter::Char*> chars;
        for (const Layouter::Command* command : layouter_->GetCommands()) {
            if (command->type != Layouter::TYPE_CHAR) continue;
            const auto* c = static_cast<const Layouter::Char*>(command);
            if (static_cast<bool>(c->ruby) == ruby) chars.push_back(c);
        }
        return chars;
    }

    // T has to be the struct that belongs to the given type, since the cast is not checked.
    template <class T>
    std::vector<const T*> Commands(Layouter::TYPE type) const {
        std::vector<const T*> result;
        for (const Layouter::Command* command : layouter_->GetCommands()) {
            if (command->type == type) result.push_back(static_cast<const T*>(command));
        }
        return result;
    }

    static std::unique_ptr<Font> font_;
    std::unique_ptr<Layouter> layouter_;
};

std::unique_ptr<Font> MessageTextLayouterTest::font_;

std::string Repeat(const std::string& s, int n) {
    std::string result;
    for (int i = 0; i < n; ++i) result += s;
    return result;
}

TEST_F(MessageTextLayouterTest, BreaksLinesUnderKinsoku) {
    // A break may not put a closing character first or an opening one last, and a line may overrun
    // by 5 %. At width 96, nine あ and 。 make 100, within 100.8, and stay together. At 95 the limit
    // is 99.75, so eight あ with ー」 break; neither mark may start a line, so the break moves back
    // before the eighth あ.
    struct Case {
        const char* name;
        std::string markup;
        float width;
        u8 kinsoku;
        u8 wordWrap;
        std::string lines;
    } cases[] = {
        {"fills lines", Repeat("あ", 12), 100, 1, 1, Repeat("あ", 10) + "/ああ"},
        {"closing char pulls the previous one down", Repeat("あ", 10) + "。あ", 100, 1, 1,
         Repeat("あ", 9) + "/あ。あ"},
        {"without kinsoku", Repeat("あ", 10) + "。あ", 100, 0, 1, Repeat("あ", 10) + "/。あ"},
        {"opening char moves to the next line", Repeat("あ", 9) + "「あ」", 100, 1, 1,
         Repeat("あ", 9) + "/「あ」"},
        {"closing char overflowing within 5 % stays", Repeat("あ", 9) + "。あ", 96, 1, 1,
         Repeat("あ", 9) + "。/あ"},
        {"chained closing chars", Repeat("あ", 8) + "ー」あ", 95, 1, 1, Repeat("あ", 7) + "/あー」あ"},
        {"unbreakable run longer than the line", Repeat("ー", 15), 100, 1, 1,
         Repeat("ー", 10) + "/" + Repeat("ー", 5)},
        {"latin text breaks anywhere", "ab cdefghijklmnop", 100, 1, 1, "ab cdefghij/klmnop"},
        {"no word wrap", Repeat("あ", 12), 100, 1, 0, Repeat("あ", 12)},
        {"ruby group breaks only before it", Repeat("あ", 8) + "@bよみ.@<字字字@>", 100, 1, 1,
         Repeat("あ", 8) + "/字字字"},
        {"a glyph wider than the line", "WWWWWWWWW", 10, 1, 1, "W/W/W/W/W/W/W/W/W"},
        {"paragraphs", "ああ@rい@r@rう", 100, 1, 1, "ああ/い/う"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the base values in each case, so one case's width or switches do not reach
        // the next.
        Layouter::Config config = BaseConfig();
        config.width = c.width;
        config.kinsoku = c.kinsoku;
        config.wordWrap = c.wordWrap;
        Layout(c.markup, config);
        // Where no permitted break exists the line is cut at the width, and it holds at least one
        // character even if that is too wide. Otherwise the row of W at width 10 could not
        // advance.
        EXPECT_EQ(Lines(), c.lines);
    }
}

TEST_F(MessageTextLayouterTest, CompressesOverlongLinesToTheWidth) {
    Layouter::Config config = BaseConfig();
    config.width = 96;
    Layout(Repeat("あ", 9) + "。あ", config);
    ASSERT_EQ(layouter_->GetLines().size(), 2u);
    // Ten characters of 10 make 100, allowed by the 5 % rule and then squeezed to the width. Each
    // is scaled sideways by 96 / 100 = 0.96, so the last one ends exactly at 96.
    EXPECT_FLOAT_EQ(layouter_->GetLines()[0].width, 96);
    const auto chars = Chars(false);
    EXPECT_FLOAT_EQ(chars[9]->x + chars[9]->advance, 96);
    EXPECT_FLOAT_EQ(chars[9]->scaleX, 0.96f);

    // Without wrapping there is no limit to the squeeze: twelve characters, 120 pixels, still have
    // to fit into 96.
    config.wordWrap = 0;
    Layout(Repeat("あ", 12), config);
    EXPECT_FLOAT_EQ(layouter_->GetWidth(), 96);
    EXPECT_FLOAT_EQ(Chars(false).back()->x + Chars(false).back()->advance, 96);
}

TEST_F(MessageTextLayouterTest, JustifiesOnlyWrappedLinesOfAlignZero) {
    // Nine あ and a 6-pixel j end at 96, within 5 % of the width; the next あ would overflow.
    const std::string markup = Repeat("あ", 9) + "jああ@rあ" + Repeat("あ", 8) + "j";
    struct Case {
        u32 align;
        float firstWidth;
        float firstX;  // of the first line's first character
        float lastLineX;
    } cases[] = {{0, 100, 0, 0}, {1, 96, 0, 0}, {2, 96, 2, 2}, {3, 96, 4, 4}, {7, 96, 0, 0}};
    // The 4 spare pixels are spread between the characters for align 0, halved into an offset of 2
    // for align 2 and put in front for align 3. Align 7 behaves like 1 here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        Layouter::Config config = BaseConfig();
        config.align = c.align;
        Layout(markup, config);
        const auto& lines = layouter_->GetLines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_FLOAT_EQ(lines[0].width, c.firstWidth);
        EXPECT_FLOAT_EQ(lines[2].width, 96);  // the last line of a paragraph is never justified
        const auto chars = Chars(false);
        EXPECT_FLOAT_EQ(chars[0]->x, c.firstX);
        // With align 0 the j ends at 100, so the spare space really went between the characters
        // and not merely into the reported width.
        EXPECT_FLOAT_EQ(chars[9]->x + chars[9]->advance, c.firstX + c.firstWidth);
        // Index 12 opens the third line, after ten characters on the first and two on the second.
        EXPECT_FLOAT_EQ(chars[12]->x, c.lastLineX);
    }
}

TEST_F(MessageTextLayouterTest, AlignsLines) {
    for (u32 align : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(align);
        Layouter::Config config = BaseConfig();
        config.align = align;
        Layout("ああ", config);
        // Indexed by align: two characters leave 80 pixels, half of them in front for 2 and all of
        // them for 3. The total width stays 20, as it measures the text and not its position.
        const float expected[] = {0, 0, 40, 80};
        EXPECT_FLOAT_EQ(Chars(false)[0]->x, expected[align]);
        EXPECT_FLOAT_EQ(layouter_->GetWidth(), 20);
    }
}

TEST_F(MessageTextLayouterTest, SizesLinesByTheirLargestText) {
    Layouter::Config config = BaseConfig();
    config.spaceAbove = 3;
    config.spaceBelow = 1;
    config.lineSpacing = 2;
    // The @z. ends the double size after one character. The second @z5. is read inside the empty
    // last paragraph and sets the size that counts for it.
    Layout("あ@z200.い@z.う@rえ@z50.@r@z5.", config);
    const auto chars = Chars(false);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_FLOAT_EQ(chars[1]->advance, 20);
    EXPECT_FLOAT_EQ(chars[1]->height, 20);
    EXPECT_FLOAT_EQ(chars[1]->scale, 2);
    // 10 for the first character plus 20 for the doubled one.
    EXPECT_FLOAT_EQ(chars[2]->x, 30);
    // Every character of a line stands on the baseline of its tallest one: 3 + 8 × 20 / 10.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(chars[i]->y, 19);
    const auto& lines = layouter_->GetLines();
    ASSERT_EQ(lines.size(), 3u);
    // 3 above, 20 for the tallest character and 1 below. The next line starts 2 lower, at 26.
    EXPECT_FLOAT_EQ(lines[0].height, 24);
    EXPECT_FLOAT_EQ(lines[0].baseline, 19);
    EXPECT_FLOAT_EQ(lines[1].top, 26);
    EXPECT_FLOAT_EQ(chars[3]->y, 26 + 3 + 8);
    // An empty paragraph still takes a line at the current text size, plus both spaces.
    EXPECT_FLOAT_EQ(lines[2].top, 26 + 14 + 2);
    // Size 5 is raised to the minimum of 10 %, which makes the text 1 pixel high; the spaces above
    // and below are not scaled.
    EXPECT_FLOAT_EQ(lines[2].height, 1 + 3 + 1);
    EXPECT_FLOAT_EQ(layouter_->GetHeight(), 42 + 5);
}

TEST_F(MessageTextLayouterTest, PlacesRubyOverItsBase) {
    // The wider of the two decides the width of the group. Wider ruby, 12 over 10, centres the
    // base at 1. Narrower ruby gets equal gaps of (base - ruby) / (count + 1): three over 60
    // pixels leave (60 - 12) / 4 = 12, giving 12, 28 and 44.
    struct Case {
        const char* name;
        const char* markup;
        std::vector<float> baseX;
        std::vector<float> rubyX;
        float penAfter;  // x of the character after the group
    } cases[] = {
        {"ruby wider than one base char", "@bあいう.@<字@>あ", {1}, {0, 4, 8}, 12},
        {"two ruby over one base: base centred", "@bあい.@<i@>あ", {2}, {0, 4}, 8},
        {"two ruby over a wide base", "@bあい.@<W@>あ", {0}, {4, 12}, 20},
        {"ruby narrower than its base", "@bあ.@<字字@>あ", {0, 10}, {8}, 20},
        {"three ruby over six base", "@bあいう.@<字字字字字字@>", {0, 10, 20, 30, 40, 50}, {12, 28, 44}, -1},
        {"five ruby over one base", "@bあいうえお.@<字@>あ", {5}, {0, 4, 8, 12, 16}, 20},
        {"ruby text reused by a later group", "@bあ.@<字@>@<字@>", {0, 10}, {3, 13}, -1},
        {"empty ruby text", "@b.@<字@>", {0}, {}, -1},
        {"group without base", "@bあ.@<@>あ", {0}, {}, -1},
        {"group closed by the line end", "@bあいう.@<字", {1}, {0, 4, 8}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout(c.markup);
        const auto base = Chars(false);
        const auto ruby = Chars(true);
        // At least, not exactly, because the character after the group is base text as well.
        ASSERT_GE(base.size(), c.baseX.size());
        for (size_t i = 0; i < c.baseX.size(); ++i) EXPECT_FLOAT_EQ(base[i]->x, c.baseX[i]) << i;
        ASSERT_EQ(ruby.size(), c.rubyX.size());
        for (size_t i = 0; i < c.rubyX.size(); ++i) EXPECT_FLOAT_EQ(ruby[i]->x, c.rubyX[i]) << i;
        // A negative value marks the cases with no character after the group.
        if (c.penAfter >= 0) {
            EXPECT_FLOAT_EQ(base.back()->x, c.penAfter);
        }
        for (const auto* r : ruby) {
            EXPECT_FLOAT_EQ(r->advance, 4);
            EXPECT_FLOAT_EQ(r->height, 4);
            EXPECT_FLOAT_EQ(r->y, 8 * 4 / 10.0f);  // ruby baseline within the ruby band
        }
        // Text sits below the ruby band when the line has ruby.
        EXPECT_FLOAT_EQ(base[0]->y, (ruby.empty() ? 0 : 4) + 8);
    }
}

TEST_F(MessageTextLayouterTest, RubySpaceReservesTheRubyBand) {
    Layouter::Config config = BaseConfig();
    config.rubySpace = 1;
    // An explicit size replaces the usual 0.4 of the font size, so the band is 6 instead of 4.
    config.rubySize = 6;
    // One line with plain text and two empty ones: the band is reserved on lines that have no
    // ruby, and even on those without text.
    Layout("あ@r@r", config);
    const auto& lines = layouter_->GetLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].rubyHeight, 6);
    EXPECT_FLOAT_EQ(lines[0].height, 16);
    EXPECT_FLOAT_EQ(Chars(false)[0]->y, 6 + 8);
    EXPECT_FLOAT_EQ(lines[1].rubyHeight, 6);
}

TEST_F(MessageTextLayouterTest, TimesEveryCharacter) {
    // A character takes its advance times the current speed factor, so at speed 50 one of 10
    // pixels takes 0.0125 s. Afterwards 。 holds for five such units and 、 for three, giving 0, 5,
    // 6 and 9. In a ruby group time follows position: the base at x 1 starts at 0.00125 s, and the
    // group's 12 pixels take 0.015 s.
    struct Case {
        const char* name;
        const char* markup;
        std::vector<float> times;
        std::vector<float> fades;
    } cases[] = {
        {"default speed and fade", "ああ", {0, kCharTime}, {0.2f, 0.2f}},
        {"pause after 。 and 、", "。あ、あ", {0, 5 * kCharTime, 6 * kCharTime, 9 * kCharTime}, {}},
        {"speed 100 is instant", "@s100.ああ@s.あ", {0, 0, 0}, {}},
        {"speed 0 is four times slower than 75",
         "@s0.ああ@s75.ああ",
         {0, 0.025f, 0.05f, 0.05f + 0.00625f},
         {}},
        {"skip shows at once", "あ@[ああ@]あ", {0, kCharTime, kCharTime, kCharTime}, {0.2f, 0, 0, 0.2f}},
        {"fade", "@a500.あ@a0.あ@a.あ", {}, {0.5f, 0, 0.2f}},
        {"wait time", "あ@w500.あ@w.あ", {0, kCharTime + 0.5f, 2 * kCharTime + 0.5f}, {}},
        {"click wait adds 1 ms", "あ@kあ", {0, kCharTime + 0.001f}, {}},
        {"reset time runs in parallel", "ああ@tあ@kあ", {0, kCharTime, 0, 2 * kCharTime + 0.001f}, {}},
        {"ruby time spread over its base", "@bあいう.@<字@>あ", {0.00125f, 0.015f}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout(c.markup);
        std::vector<const Layouter::Char*> chars;
        for (const auto* command : layouter_->GetCommands()) {
            // Ruby is left out because it has times of its own that the tables do not list.
            if (command->type == Layouter::TYPE_CHAR && !static_cast<const Layouter::Char*>(command)->ruby) {
                chars.push_back(static_cast<const Layouter::Char*>(command));
            }
        }
        // Chars() keeps command order, which is sorted by time; compare in text order instead.
        std::stable_sort(chars.begin(), chars.end(),
                         [](auto* a, auto* b) { return a->x + a->line * 1000 < b->x + b->line * 1000; });
        // An empty list means that the case does not check this property.
        if (!c.times.empty()) {
            ASSERT_EQ(chars.size(), c.times.size());
            for (size_t i = 0; i < c.times.size(); ++i) EXPECT_NEAR(chars[i]->time, c.times[i], 1e-6) << i;
        }
        if (!c.fades.empty()) {
            ASSERT_EQ(chars.size(), c.fades.size());
            for (size_t i = 0; i < c.fades.size(); ++i) EXPECT_FLOAT_EQ(chars[i]->fade, c.fades[i]) << i;
        }
    }
}

TEST_F(MessageTextLayouterTest, SortsCommandsByTimeAndEndsWithTheLastWait) {
    // The @t sends the clock back to 0, so the third character runs beside the first two. The @k
    // must not cut off the longer run and therefore takes the later end.
    Layout("ああ@tあ@kい@e");
    const auto& commands = layouter_->GetCommands();
    for (size_t i = 1; i < commands.size(); ++i) EXPECT_LE(commands[i - 1]->time, commands[i]->time);
    const auto waits = Commands<Layouter::Wait>(Layouter::TYPE_WAIT);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_FLOAT_EQ(waits[0]->time, 2 * kCharTime);  // the later of the two parallel runs
    // Only the final wait carries the last flag; event tells @e apart from the click wait.
    EXPECT_EQ(waits[0]->last, 0);
    EXPECT_EQ(waits[1]->last, 1);
    EXPECT_EQ(waits[1]->event, 1);
    EXPECT_EQ(commands.back(), waits[1]);
    // The character after the click wait sorts after it.
    EXPECT_EQ(commands[4]->type, Layouter::TYPE_CHAR);
    EXPECT_GT(commands[4]->time, waits[0]->time);
}

TEST_F(MessageTextLayouterTest, NumbersSectionsSyncsAndLinksVoiceMarks) {
    // The @o50. and @- apply to the voice that follows, and @+ and @o. undo them before the second
    // one. Sections count from 1 and sync points from 0.
    Layout("@o50.@-@vv01.あ@x100.あ@|い@x300.い@yう@|@+@o.@vv02.え@y");
    const auto sections = Commands<Layouter::Section>(Layouter::TYPE_SECTION);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->number, 1);
    EXPECT_EQ(sections[1]->number, 2);
    const auto syncs = Commands<Layouter::Sync>(Layouter::TYPE_SYNC);
    ASSERT_EQ(syncs.size(), 2u);
    EXPECT_EQ(syncs[0]->number, 0);
    EXPECT_EQ(syncs[1]->number, 1);
    const auto voices = Commands<Layouter::Voice>(Layouter::TYPE_VOICE);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0]->name, "v01");
    EXPECT_FLOAT_EQ(voices[0]->volume, 0.5f);
    EXPECT_EQ(voices[0]->lipSync, 0);
    // The first voice ends its opening passage at its first mark; -1 means that no mark follows,
    // as for the second voice below.
    EXPECT_EQ(voices[0]->syncEnd, 100);
    EXPECT_FLOAT_EQ(voices[1]->volume, 1.0f);
    EXPECT_EQ(voices[1]->lipSync, 1);
    EXPECT_EQ(voices[1]->syncEnd, -1);
    const auto marks = Commands<Layouter::VoiceSync>(Layouter::TYPE_VOICESYNC);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->position, 100);
    // The distance to the next mark of the same voice, 300 - 100. The last mark has none and gets
    // -1.
    EXPECT_EQ(marks[0]->length, 200);
    EXPECT_EQ(marks[1]->length, -1);
    // A sync point moves the clock by 1 ms; sections and voices do not.
    EXPECT_FLOAT_EQ(sections[0]->time, 2 * kCharTime);
    EXPECT_FLOAT_EQ(syncs[0]->time, 4 * kCharTime);
    const auto chars = Chars(false);
    EXPECT_FLOAT_EQ(chars[4]->time, 4 * kCharTime + 0.001f);
}

TEST_F(MessageTextLayouterTest, ConvertsMarkupValues) {
    // Each decimal digit is one channel, with 0 to 9 spread over 0 to 255 and rounded: 8 gives 227
    // or E3, 7 gives 198 or C6, and 5 gives 142 or 8E. Zero alone is fully transparent; the others
    // tested are opaque.
    EXPECT_EQ(Layouter::CalcColor(875), 0xFFE3C68Eu);
    EXPECT_EQ(Layouter::CalcColor(0), 0x00000000u);
    EXPECT_EQ(Layouter::CalcColor(1), 0xFF00001Cu);
    EXPECT_EQ(Layouter::CalcColor(999), 0xFFFFFFFFu);
    EXPECT_EQ(Layouter::CalcColor(998), 0xFFFFFFE3u);
    // Percent become a factor kept between 0.1 and 2.
    EXPECT_FLOAT_EQ(Layouter::CalcScale(5), 0.1f);
    EXPECT_FLOAT_EQ(Layouter::CalcScale(150), 1.5f);
    EXPECT_FLOAT_EQ(Layouter::CalcScale(500), 2.0f);
    // Seconds per pixel, falling in a straight line from 0.0025 at speed 0 to nothing at 100.
    // Values outside that range count as the nearer end.
    EXPECT_FLOAT_EQ(Layouter::CalcSpeed(0), 0.0025f);
    EXPECT_FLOAT_EQ(Layouter::CalcSpeed(150), 0.0f);
    EXPECT_FLOAT_EQ(Layouter::CalcSpeed(-5), 0.0025f);
    // Milliseconds become seconds, and a negative fade counts as none.
    EXPECT_FLOAT_EQ(Layouter::CalcFade(-1), 0.0f);
    EXPECT_FLOAT_EQ(Layouter::CalcFade(250), 0.25f);

    // The @c. returns to the default 999, opaque white, whereas an explicit 0 makes the text
    // transparent.
    Layout("@c875.あ@c.あ@c0.あ");
    const auto chars = Chars(false);
    EXPECT_EQ(chars[0]->color, 0xFFE3C68Eu);
    EXPECT_EQ(chars[1]->color, 0xFFFFFFFFu);
    EXPECT_EQ(chars[2]->color, 0x00000000u);
}

TEST_F(MessageTextLayouterTest, MessagesBeyondTheArenaKeepEveryCharacter) {
    Layout(Repeat("あ", 4000));
    EXPECT_EQ(Chars(false).size(), 4000u);
    // Ten characters to a line, so 4000 have to give 400 lines with none lost or split.
    EXPECT_EQ(layouter_->GetLines().size(), 400u);
    // The layouter is reusable: the next message starts from a clean state.
    Layout("あ");
    // The character and the wait that closes the message even without markup for it.
    EXPECT_EQ(layouter_->GetCommands().size(), 2u);
    EXPECT_EQ(layouter_->GetLines().size(), 1u);
}

}  // namespace
}  // namespace rinto::test
