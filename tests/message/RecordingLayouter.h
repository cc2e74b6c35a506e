// Records parse events as one line of text, "begin A B size:100 end", so that a whole event
// sequence compares in one expectation.
#pragma once

#include <string>

#include "message/TextLayouter.h"

namespace rinto::test {

// Each callback appends one token in call order, so a missing, extra or swapped event changes the
// line. Events with an argument put it after a colon, which lets a test check the value together
// with its position.
class RecordingLayouter : public TextLayouter {
public:
    // Grows over the recorder's whole life and is not cleared by OnBeginLayout, so use a new
    // recorder for each parse that is compared on its own.
    std::string events;

    void OnBeginLayout() override { Add("begin"); }
    void OnEndLayout() override { Add("end"); }
    void OnChar(char32_t code) override;
    void OnNewLine() override { Add("r"); }
    void OnWaitKey() override { Add("k"); }
    void OnEventMode() override { Add("e"); }
    void OnTextSize(int v) override { Add("size:" + std::to_string(v)); }
    void OnTextColor(int v) override { Add("color:" + std::to_string(v)); }
    void OnTextSpeed(int v) override { Add("speed:" + std::to_string(v)); }
    void OnTextFade(int v) override { Add("fade:" + std::to_string(v)); }
    void OnWaitTime(int v) override { Add("wait:" + std::to_string(v)); }
    void OnResetTime() override { Add("t"); }
    void OnSection() override { Add("section"); }
    void OnSync() override { Add("sync"); }
    void OnBeginSkip() override { Add("skip["); }
    void OnEndSkip() override { Add("skip]"); }
    void OnEnableLipSync() override { Add("lip+"); }
    void OnDisableLipSync() override { Add("lip-"); }
    void OnVoiceVolume(int v) override { Add("volume:" + std::to_string(v)); }
    void OnPlayVoice(const std::string& name) override { Add("voice:" + name); }
    void OnVoiceSync(int v) override { Add("mark:" + std::to_string(v)); }
    void OnRubyText(const std::string& text) override { Add("rubytext:" + text); }
    void OnBeginRuby() override { Add("<"); }
    void OnEndRuby() override { Add(">"); }

private:
    // Puts the separator before every token except the first, so the line has no leading or
    // trailing space: begin, A and end give "begin A end".
    void Add(const std::string& event) {
        if (!events.empty()) events += ' ';
        events += event;
    }
};

}  // namespace rinto::test
