// The layouter of the voice replay: of all the parse events it keeps only the voices, each with
// the `@o` volume in force where it stands. A `@v` without a name is no voice.
#pragma once

#include <string>
#include <vector>

#include "message/MessageVoicePlayer.h"
#include "message/TextLayouter.h"

namespace rinto {

class MessageVoicePlayer::Layouter : public TextLayouter {
public:
    // `voices` is not owned; every voice met is appended to it.
    explicit Layouter(std::vector<Voice>* voices) : voices_(voices) {}

    void OnVoiceVolume(int percent) override;
    void OnPlayVoice(const std::string& name) override;

    void OnBeginLayout() override {}
    void OnEndLayout() override {}
    void OnChar(char32_t) override {}
    void OnNewLine() override {}
    void OnWaitKey() override {}
    void OnEventMode() override {}
    void OnTextSize(int) override {}
    void OnTextColor(int) override {}
    void OnTextSpeed(int) override {}
    void OnTextFade(int) override {}
    void OnWaitTime(int) override {}
    void OnResetTime() override {}
    void OnSection() override {}
    void OnSync() override {}
    void OnBeginSkip() override {}
    void OnEndSkip() override {}
    void OnEnableLipSync() override {}
    void OnDisableLipSync() override {}
    void OnVoiceSync(int) override {}
    void OnRubyText(const std::string&) override {}
    void OnBeginRuby() override {}
    void OnEndRuby() override {}

private:
    std::vector<Voice>* voices_;
    float volume_ = 1.0f;
};

}  // namespace rinto
