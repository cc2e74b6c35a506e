// The parser of message markup: `@` commands (colour, size, speed, fade, waits, sections,
// synchronisation points, voices, ruby) and `%` substitutions of the heroine's names, over UTF-8.
//
//   MessageTextParser parser(text, &pronouner);
//   parser.Parse(&layouter);
//
// Every event passes through a virtual hook of the parser before it reaches the layouter, so a
// subclass can filter markup by overriding hooks; each default only forwards the call.
#pragma once

#include <string>

#include "message/TextParser.h"

namespace rinto {

class MessageTextParser : public TextParser {
public:
    // Supplies the text that `%` plus a selector character stands for.
    class PronounDelegate {
    public:
        virtual ~PronounDelegate();
        // Returns UTF-8. Called during Parse, on the parsing thread.
        virtual std::string Transform(MessageTextParser* parser, char32_t selector) = 0;
    };

    // `text` is UTF-8 and copied. `delegate` is not owned and may be null; without one `%` is an
    // ordinary character.
    MessageTextParser(const std::string& text, PronounDelegate* delegate);

    void Parse(TextLayouter* layouter) override;

    // A command argument up to its terminating full stop; the cursor then stands after the stop.
    // Without a stop in the rest of the text the cursor stays and the result is -1 (value) or
    // empty (string). An empty argument gives -1. Values are decimal, or hexadecimal after `$`;
    // a byte that is not a digit counts as 0. Values beyond the int range saturate.
    static int ReadValue(const char*& cursor);
    static std::string ReadString(const char*& cursor);

protected:
    virtual void OnChar(TextLayouter* layouter, char32_t code);
    virtual void OnNewLine(TextLayouter* layouter);
    virtual void OnWaitKey(TextLayouter* layouter);
    virtual void OnEventMode(TextLayouter* layouter);
    virtual void OnTextSize(TextLayouter* layouter, int percent);
    virtual void OnTextColor(TextLayouter* layouter, int colorCode);
    virtual void OnTextSpeed(TextLayouter* layouter, int speed);
    virtual void OnTextFade(TextLayouter* layouter, int fadeMs);
    virtual void OnWaitTime(TextLayouter* layouter, int waitMs);
    virtual void OnResetTime(TextLayouter* layouter);
    virtual void OnSection(TextLayouter* layouter);
    virtual void OnSync(TextLayouter* layouter);
    virtual void OnBeginSkip(TextLayouter* layouter);
    virtual void OnEndSkip(TextLayouter* layouter);
    virtual void OnEnableLipSync(TextLayouter* layouter);
    virtual void OnDisableLipSync(TextLayouter* layouter);
    virtual void OnVoiceVolume(TextLayouter* layouter, int percent);
    virtual void OnPlayVoice(TextLayouter* layouter, const std::string& name);
    virtual void OnVoiceSync(TextLayouter* layouter, int positionMs);
    virtual void OnRubyText(TextLayouter* layouter, const std::string& text);
    virtual void OnBeginRuby(TextLayouter* layouter);
    virtual void OnEndRuby(TextLayouter* layouter);

private:
    // False when the text ended inside the command.
    bool ParseCommand(TextLayouter* layouter, const char*& cursor);

    std::string text_;
    PronounDelegate* delegate_;
};

// The scenario writes hiragana as half-width katakana: U+FF61..U+FF9F become their full-width
// reading (katakana as hiragana, the voiced marks as ！ and ？, the middle dot as …), U+F8F0 becomes
// the ideographic space, and every other code is returned unchanged.
char32_t HanToZen(char32_t code);

}  // namespace rinto
