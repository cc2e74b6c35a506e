// Lays out one backlog entry: its marked-up text (MessageBrowser::MakeString) in a column of
// kWidth pixels at the system font's size. As in the message window, the first paragraph, up to
// the first `@r`, is the speaker's name: it becomes line 0 above the body (an empty name makes
// no line, and the body starts on line 0), and a body that opens with a bracket hangs its
// wrapped lines under the character after it.
//
// Two passes use it. The measuring pass (on the backlog's worker) gives an entry its height and
// counts its voices; the drawing pass (GL thread) gives the characters in the colour of the
// entry's type and the speaker icon that colours the name: the character of the last voice
// with a known character, else kIconHeroine for the heroine's given name, kIconOther for any
// other name, -1 without a name. One layouter per thread; the font, the scenario and the
// heroine's name are given at construction and only read.
#pragma once

#include <string>

#include "message/MessageTextLayouter.h"
#include "message/MessageTextParser.h"
#include "message/QuoteIndent.h"
#include "ui/MessageBrowser.h"

namespace rinto {

class Script;

class MessageBrowser::Layouter : public MessageTextLayouter {
public:
    static constexpr float kWidth = 1584.0f;
    static constexpr float kFontSize = 52.0f;
    // Characters 0 ... 7 of the voice-mask table, then these.
    static constexpr int kIconOther = 8;
    static constexpr int kIconHeroine = 9;

    static Config MakeConfig();

    // `font` (normally g_sysFont) and `script` are not owned and may be null; `heroine` is the
    // heroine's given name (UTF-8).
    Layouter(const Font* font, const Script* script, std::string heroine);

    // The measuring pass: fills in the entry's voices and returns its height, the text's height
    // rounded up plus the entry's margins.
    int Measure(PageInfo& page, MessageTextParser::PronounDelegate* pronouner);
    // The drawing pass: the entry laid out in the colour of its type; read the commands after.
    void Lay(const PageInfo& page, MessageTextParser::PronounDelegate* pronouner);

    // The icon of the last pass: -1, or 0 ... 9.
    int GetSpeakerIcon() const { return icon_; }
    // The last pass had a name line (line 0).
    bool HasName() const { return !name_.empty(); }
    // Voice marks with a name in the last pass.
    int GetVoiceCount() const { return voices_; }

    // The icon of a voice's character mask: its lowest set bit, kIconOther for the characters the
    // icon table has no row for, -1 for no character.
    static int IconOfMask(int mask);
    // The colour code an entry of `type` is drawn in.
    static int ColorCodeOf(int type);

    void OnBeginLayout() override;
    void OnChar(char32_t code) override;
    void OnNewLine() override;
    void OnPlayVoice(const std::string& name) override;
    void NewLine(unsigned index, bool last) override;

private:
    void Parse(const PageInfo& page, int colorCode, MessageTextParser::PronounDelegate* pronouner);
    bool InName() const { return paragraph_ == 0; }

    const Script* script_;
    std::string heroine_;
    bool drawing_ = false;
    std::u32string name_;
    int paragraph_ = 0;
    int paragraphChars_ = 0;
    QuoteIndent quote_;
    int icon_ = -1;
    int voices_ = 0;
};

}  // namespace rinto
