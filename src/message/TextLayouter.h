// The receiver of parse events. The parser knows nothing of pixels or time; each layouter decides
// what an event means. Integer arguments are the raw markup values; -1 means the markup left the
// value empty, which every receiver treats as a return to its default.
#pragma once

#include <string>

namespace rinto {

class TextLayouter {
public:
    virtual ~TextLayouter();

    virtual void OnBeginLayout() = 0;
    virtual void OnEndLayout() = 0;
    virtual void OnChar(char32_t code) = 0;
    virtual void OnNewLine() = 0;
    virtual void OnWaitKey() = 0;
    virtual void OnEventMode() = 0;
    virtual void OnTextSize(int percent) = 0;
    virtual void OnTextColor(int colorCode) = 0;
    virtual void OnTextSpeed(int speed) = 0;
    virtual void OnTextFade(int fadeMs) = 0;
    virtual void OnWaitTime(int waitMs) = 0;
    virtual void OnResetTime() = 0;
    virtual void OnSection() = 0;
    virtual void OnSync() = 0;
    virtual void OnBeginSkip() = 0;
    virtual void OnEndSkip() = 0;
    virtual void OnEnableLipSync() = 0;
    virtual void OnDisableLipSync() = 0;
    virtual void OnVoiceVolume(int percent) = 0;
    virtual void OnPlayVoice(const std::string& name) = 0;
    virtual void OnVoiceSync(int positionMs) = 0;
    virtual void OnRubyText(const std::string& text) = 0;
    virtual void OnBeginRuby() = 0;
    virtual void OnEndRuby() = 0;
};

}  // namespace rinto
