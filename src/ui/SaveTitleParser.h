// The message of a save slot on one line: only its characters. Markup is dropped, and so are
// line breaks, except that a break after "！" or "？" becomes an ideographic space so that the
// two sentences stay apart.
#pragma once

#include <string>

#include "message/MessageTextParser.h"

namespace rinto {

class SaveTitleParser : public MessageTextParser {
public:
    // `text` is UTF-8 message markup; `delegate` as for MessageTextParser.
    SaveTitleParser(const std::string& text, PronounDelegate* delegate);

    void Parse(TextLayouter* layouter) override;

protected:
    void OnChar(TextLayouter* layouter, char32_t code) override;
    void OnNewLine(TextLayouter* layouter) override;
    void OnWaitKey(TextLayouter*) override {}
    void OnEventMode(TextLayouter*) override {}
    void OnTextSize(TextLayouter*, int) override {}
    void OnTextColor(TextLayouter*, int) override {}
    void OnTextSpeed(TextLayouter*, int) override {}
    void OnTextFade(TextLayouter*, int) override {}
    void OnWaitTime(TextLayouter*, int) override {}
    void OnResetTime(TextLayouter*) override {}
    void OnSection(TextLayouter*) override {}
    void OnSync(TextLayouter*) override {}
    void OnBeginSkip(TextLayouter*) override {}
    void OnEndSkip(TextLayouter*) override {}
    void OnEnableLipSync(TextLayouter*) override {}
    void OnDisableLipSync(TextLayouter*) override {}
    void OnVoiceVolume(TextLayouter*, int) override {}
    void OnPlayVoice(TextLayouter*, const std::string&) override {}
    void OnVoiceSync(TextLayouter*, int) override {}
    void OnRubyText(TextLayouter*, const std::string&) override {}
    void OnBeginRuby(TextLayouter*) override {}
    void OnEndRuby(TextLayouter*) override {}

private:
    char32_t last_ = 0;
};

}  // namespace rinto
