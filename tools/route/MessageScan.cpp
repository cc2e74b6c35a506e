/*
 * Runs the message parser over a text with a layouter that lays nothing out and just collects
 * characters and voice names. Of fills a scan through the parser's callbacks, and Excerpt cuts the
 * collected text for display.
 */
#include "route/MessageScan.h"

#include "base/SJIS.h"
#include "base/UTF.h"
#include "message/MessageTextParser.h"
#include "message/TextLayouter.h"

namespace rinto::tool::route {
namespace {

// Writes straight into the caller's scan, which must outlive it. The empty overrides drop the
// markup that has no bearing on the text or the voices.
class ScanLayouter : public TextLayouter {
public:
    explicit ScanLayouter(MessageScan& scan) : scan_(scan) {}

    void OnChar(char32_t code) override { scan_.text.push_back(code); }
    // A space keeps the words on both sides of a line break apart in an excerpt.
    void OnNewLine() override { scan_.text.push_back(U' '); }
    void OnPlayVoice(const std::string& name) override { scan_.voices.push_back(name); }
    void OnBeginLayout() override {}
    void OnEndLayout() override {}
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
    void OnVoiceVolume(int) override {}
    void OnVoiceSync(int) override {}
    // Ruby readings are dropped, so they do not mix with the text they annotate.
    void OnRubyText(const std::string&) override {}
    void OnBeginRuby() override {}
    void OnEndRuby() override {}

private:
    MessageScan& scan_;
};

}  // namespace

MessageScan MessageScan::Of(const char* sjis) {
    MessageScan scan;
    ScanLayouter layouter(scan);
    MessageTextParser(UTF::ToUTF8(SJIS::ToUTF16(std::string(sjis ? sjis : ""))), nullptr).Parse(&layouter);
    return scan;
}

std::string MessageScan::Excerpt(size_t count) const {
    // The count is in code points, so the cut cannot split a UTF-8 sequence. "abcdef" with 4 gives
    // "abcd...", while a text of exactly 4 gets no dots.
    if (text.size() <= count) return UTF::ToUTF8(text);
    return UTF::ToUTF8(text.substr(0, count)) + "...";
}

}  // namespace rinto::tool::route
