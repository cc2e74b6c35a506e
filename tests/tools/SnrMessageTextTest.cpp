// Message texts stored by the compiler read back, through the message parser, as written.
#include <gtest/gtest.h>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "message/MessageTextParser.h"
#include "message/TextLayouter.h"
#include "snr/TextEncoder.h"

namespace rinto::tool::snr {
namespace {

// Keeps the characters and a word per event.
class RecordingLayouter : public TextLayouter {
public:
    // Plain characters only: control codes land in the event string, and ruby and voice texts in
    // strings of their own, so one parse can be checked field by field.
    std::u32string chars;
    // One mark per control call, in call order. Only a colour adds its value, so colour 900, a key
    // wait and a new line read c900kr.
    std::string events;
    // Ruby and voice are assigned, not appended, so a second one in the same message would replace
    // the first.
    std::string ruby;
    std::string voice;

    void OnBeginLayout() override {}
    void OnEndLayout() override {}
    void OnChar(char32_t code) override { chars += code; }
    void OnNewLine() override { events += "r"; }
    void OnWaitKey() override { events += "k"; }
    void OnEventMode() override { events += "e"; }
    void OnTextSize(int) override { events += "z"; }
    void OnTextColor(int color) override { events += "c" + std::to_string(color); }
    void OnTextSpeed(int) override { events += "s"; }
    void OnTextFade(int) override { events += "a"; }
    void OnWaitTime(int) override { events += "w"; }
    void OnResetTime() override { events += "t"; }
    void OnSection() override { events += "|"; }
    void OnSync() override { events += "y"; }
    void OnBeginSkip() override { events += "["; }
    void OnEndSkip() override { events += "]"; }
    void OnEnableLipSync() override { events += "+"; }
    void OnDisableLipSync() override { events += "-"; }
    void OnVoiceVolume(int) override { events += "o"; }
    void OnPlayVoice(const std::string& name) override { voice = name; }
    void OnVoiceSync(int) override { events += "x"; }
    void OnRubyText(const std::string& text) override { ruby = text; }
    void OnBeginRuby() override { events += "<"; }
    void OnEndRuby() override { events += ">"; }
};

// Encodes the UTF-8 source to Shift JIS, turns it back into UTF-8 by way of UTF-16 and runs the
// parser over that. A failed encode is only an EXPECT, so the parse still goes ahead and further
// mismatches may follow from it.
RecordingLayouter ParseStored(const std::string& utf8) {
    std::string sjis;
    size_t bad = 0;
    EXPECT_TRUE(TextEncoder::Encode(utf8, true, sjis, bad)) << utf8;
    MessageTextParser parser(UTF::ToUTF8(SJIS::ToUTF16(sjis)), nullptr);
    RecordingLayouter layouter;
    parser.Parse(&layouter);
    return layouter;
}

TEST(SnrMessageText, HalfWidthFormsAreTheExactInverseOfTheParsersMapping) {
    // Covers the 63 code points of half-width punctuation and katakana, each widened by the
    // parser's function and narrowed again by the encoder's.
    for (char32_t half = 0xFF61; half <= 0xFF9F; ++half) {
        EXPECT_EQ(TextEncoder::ZenToHan(HanToZen(half)), half) << std::hex << static_cast<unsigned>(half);
    }
    // The full-width space lies outside that range, so it is checked in the other direction, which
    // does not fix the code it is stored as.
    EXPECT_EQ(HanToZen(TextEncoder::ZenToHan(U'\u3000')), U'\u3000');
    // Characters outside the mapping stay as they are.
    for (char32_t c : {U'が', U'ア', U'漢', U'A', U'ゐ'}) EXPECT_EQ(TextEncoder::ZenToHan(c), c);
}

TEST(SnrMessageText, StoredMessagesParseBackToTheWrittenText) {
    // In the ruby row the base text stays in the characters, the text from @b to the full stop
    // becomes the ruby, and the bracketing codes leave the two events. A doubled @ gives one @,
    // and an @ before a half-width letter keeps that letter half-width.
    const struct {
        const char* source;
        const char32_t* chars;
        const char* events;
        const char* ruby;
        const char* voice;
    } cases[] = {
        {"「こんにちは、せかい。」", U"「こんにちは、せかい。」", "", "", ""},
        {"ぁぃぅぇぉゃゅょっをー…！？　", U"ぁぃぅぇぉゃゅょっをー…！？　", "", "", ""},
        {"がぎぐ、ぱぴぷ", U"がぎぐ、ぱぴぷ", "", "", ""},
        {"@<有難う@>@bありがとう.です", U"有難うです", "<>", "ありがとう", ""},
        {"@vこえ.@c900.ねえ@k@r", U"ねえ", "c900kr", "", "こえ"},
        {"@@と%と@。", U"@と%と。", "", "", ""},
        {"@bｱ.あ@ｱ", U"あｱ", "", "ｱ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const RecordingLayouter result = ParseStored(c.source);
        // Both sides are turned into UTF-8 so that a failure prints as readable text.
        EXPECT_EQ(UTF::ToUTF8(result.chars), UTF::ToUTF8(std::u32string(c.chars)));
        EXPECT_EQ(result.events, c.events);
        EXPECT_EQ(result.ruby, c.ruby);
        EXPECT_EQ(result.voice, c.voice);
    }
}

}  // namespace
}  // namespace rinto::tool::snr
