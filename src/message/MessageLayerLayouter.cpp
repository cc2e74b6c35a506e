/*
 * Splits each message at its first new line, with paragraph_ as the switch: while it is 0
 * characters belong to the name, afterwards to the body. A name that is shown is closed as one
 * unwrapped line and the pen then returns to the top, while the body goes through the base class's
 * wrapping. QuoteIndent sees each body character before it is placed and each line after it is
 * closed, since the base calls the virtual NewLine for every break.
 */
#include "message/MessageLayerLayouter.h"

#include <algorithm>

namespace rinto {

MessageLayer::Layouter::Layouter(LAYOUT layout, const Font* font, const Config& config,
                                 const DefaultParam& defaults)
    : MessageTextLayouter(font, config, defaults), layout_(layout), width_(config.width) {}

void MessageLayer::Layouter::OnBeginLayout() {
    MessageTextLayouter::OnBeginLayout();
    config_.width = width_;
    paragraph_ = 0;
    paragraphChars_ = 0;
    quote_.Reset();
}

void MessageLayer::Layouter::OnChar(char32_t code) {
    if (InName()) {
        if (!HasNameLine()) return;
        scale_ = CalcScale(100);
        instant_ = true;  // the name is shown at once
        MessageTextLayouter::OnChar(code);
        return;
    }
    quote_.OnBodyChar(code, paragraph_ == 1 && paragraphChars_ == 0, config_.width);
    ++paragraphChars_;
    MessageTextLayouter::OnChar(code);
}

void MessageLayer::Layouter::OnNewLine() {
    if (!InName()) {
        MessageTextLayouter::OnNewLine();
        paragraphChars_ = 0;
        ++paragraph_;
        return;
    }
    if (HasNameLine()) {
        const u8 rubySpace = config_.rubySpace;
        config_.rubySpace = 0;
        scale_ = 1.0f;
        const std::size_t first = lineStart_;
        // Calling NewLine directly bypasses the wrapping in OnNewLine; a name wider than W is
        // compressed to W instead.
        NewLine(static_cast<unsigned>(commands_.size()), true);
        LineInfo& line = lines_.back();
        const float w = line.width;
        if (w > 0.0f) {
            const float b = std::max(w, kNameLineWidth);
            // A name 100 wide moves right by (334 - 100) / 2 = 117; one wider than 334 does not
            // move.
            for (std::size_t i = first; i < lineStart_; ++i) {
                if (commands_[i]->type == TYPE_CHAR) static_cast<Char*>(commands_[i])->x += (b - w) / 2;
            }
            line.width = b;
        }
        lineTop_ = 0.0f;  // the body starts at the top of the text block
        penX_ = 0.0f;
        scale_ = 1.0f;
        instant_ = false;
        config_.rubySpace = rubySpace;
    }
    ++paragraph_;
}

void MessageLayer::Layouter::OnBeginRuby() {
    if (!InName()) MessageTextLayouter::OnBeginRuby();
}

void MessageLayer::Layouter::OnEndRuby() {
    if (!InName()) MessageTextLayouter::OnEndRuby();
}

void MessageLayer::Layouter::NewLine(unsigned index, bool last) {
    const std::size_t first = lineStart_;
    MessageTextLayouter::NewLine(index, last);
    quote_.OnLine(commands_, first, lineStart_, config_.width);
}

}  // namespace rinto
