/*
 * Turns one entry's marked-up text into laid-out commands, or just into a height and a voice
 * count. Measure and Lay both go through Parse, whose parser calls back into the On... methods;
 * these tell the name from the body by paragraph_ and adjust what the base class lays out. Each
 * pass overwrites the results of the one before, so they must be read before the next entry is
 * parsed.
 */
#include "ui/MessageBrowserLayouter.h"

#include <cmath>
#include <utility>

#include "base/SJIS.h"
#include "base/UTF.h"
#include "script/Script.h"

namespace rinto {
namespace {

// The entry's text starts this far below its top, and ends as far above its bottom.
constexpr int kMargins = 64;
constexpr int kMeasureColor = 999;

MessageTextLayouter::DefaultParam Defaults() {
    MessageTextLayouter::DefaultParam defaults;
    defaults.color = kMeasureColor;
    defaults.speed = 50;
    defaults.fade = 200;
    return defaults;
}

}  // namespace

MessageTextLayouter::Config MessageBrowser::Layouter::MakeConfig() {
    Config config;
    config.width = kWidth;
    config.align = 0;
    config.spaceAbove = 12;
    config.spaceBelow = 4;
    config.lineSpacing = 0;
    config.rubySize = 0;
    config.fontSize = kFontSize;
    config.pitch = 1.0f;
    config.kinsoku = 1;
    config.rubySpace = 0;
    config.wordWrap = 1;
    return config;
}

MessageBrowser::Layouter::Layouter(const Font* font, const Script* script, std::string heroine)
    : MessageTextLayouter(font, MakeConfig(), Defaults()), script_(script), heroine_(std::move(heroine)) {}

// Mask 12 (bits 2 and 3) gives 2, and mask 512 (bit 9) gives kIconOther, 8. Zero returns first,
// since the search for a set bit would never find one.
int MessageBrowser::Layouter::IconOfMask(int mask) {
    if (mask == 0) return -1;
    int bit = 0;
    while (((static_cast<unsigned>(mask) >> bit) & 1u) == 0) ++bit;
    return bit < kIconOther ? bit : kIconOther;
}

int MessageBrowser::Layouter::ColorCodeOf(int type) {
    switch (type) {
        case TYPE_CHOICE:
            return 977;
        case TYPE_CHAPTER:
            return 799;
        default:
            return 999;
    }
}

void MessageBrowser::Layouter::Parse(const PageInfo& page, int colorCode,
                                     MessageTextParser::PronounDelegate* pronouner) {
    defaultColor_ = CalcColor(colorCode);
    MessageTextParser(MakeString(page), pronouner).Parse(this);
}

// A text 100.2 pixels high gives 101 + 64 = 165. The voice count is capped because the field is a
// u8, where 256 would wrap to 0.
int MessageBrowser::Layouter::Measure(PageInfo& page, MessageTextParser::PronounDelegate* pronouner) {
    drawing_ = false;
    Parse(page, kMeasureColor, pronouner);
    page.voices = static_cast<u8>(voices_ < 255 ? voices_ : 255);
    return static_cast<int>(std::ceil(GetHeight())) + kMargins;
}

void MessageBrowser::Layouter::Lay(const PageInfo& page, MessageTextParser::PronounDelegate* pronouner) {
    drawing_ = true;
    Parse(page, ColorCodeOf(page.type), pronouner);
}

void MessageBrowser::Layouter::OnBeginLayout() {
    MessageTextLayouter::OnBeginLayout();
    config_.width = kWidth;
    name_.clear();
    paragraph_ = 0;
    paragraphChars_ = 0;
    quote_.Reset();
    icon_ = -1;
    voices_ = 0;
}

void MessageBrowser::Layouter::OnChar(char32_t code) {
    if (InName()) {
        name_.push_back(code);
    } else {
        // Only the first character of the first body paragraph passes true here, so
        // paragraphChars_ is raised after the call.
        quote_.OnBodyChar(code, paragraph_ == 1 && paragraphChars_ == 0, config_.width);
        ++paragraphChars_;
    }
    MessageTextLayouter::OnChar(code);
}

void MessageBrowser::Layouter::OnNewLine() {
    if (!InName()) {
        MessageTextLayouter::OnNewLine();
        paragraphChars_ = 0;
        ++paragraph_;
        return;
    }
    // An empty name makes no line: the body starts on line 0.
    if (!name_.empty()) {
        // A voice mark inside the name may have set the icon already; that icon wins over the
        // comparison by name.
        if (icon_ < 0) icon_ = UTF::ToUTF8(name_) == heroine_ ? kIconHeroine : kIconOther;
        CloseRuby();
        NewLine(static_cast<unsigned>(commands_.size()), true);
        penX_ = 0.0f;
    }
    ++paragraph_;
}

void MessageBrowser::Layouter::OnPlayVoice(const std::string& name) {
    MessageTextLayouter::OnPlayVoice(name);
    if (name.empty()) return;
    ++voices_;
    if (!drawing_ || !script_) return;
    // The voice-mask table matches the Shift_JIS name as the scenario wrote it.
    const int icon = IconOfMask(script_->GetVoiceMask(SJIS::FromUTF16(UTF::ToUTF16(name))));
    if (icon >= 0) icon_ = icon;
}

// lineStart_ is read before the base call moves it on, so that first and the new lineStart_ bound
// the commands of the line just ended.
void MessageBrowser::Layouter::NewLine(unsigned index, bool last) {
    const size_t first = lineStart_;
    MessageTextLayouter::NewLine(index, last);
    quote_.OnLine(commands_, first, lineStart_, config_.width);
}

}  // namespace rinto
