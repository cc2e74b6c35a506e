/*
 * Keeps the last character handed on, so that a line break can be judged by what stood before it.
 */
#include "ui/SaveTitleParser.h"

#include "message/TextLayouter.h"

namespace rinto {
namespace {

constexpr char32_t kExclamation = U'\uFF01';
constexpr char32_t kQuestion = U'\uFF1F';
constexpr char32_t kIdeographicSpace = U'\u3000';

}  // namespace

SaveTitleParser::SaveTitleParser(const std::string& text, PronounDelegate* delegate)
    : MessageTextParser(text, delegate) {}

void SaveTitleParser::Parse(TextLayouter* layouter) {
    last_ = 0;
    MessageTextParser::Parse(layouter);
}

void SaveTitleParser::OnChar(TextLayouter* layouter, char32_t code) {
    last_ = code;
    layouter->OnChar(code);
}

void SaveTitleParser::OnNewLine(TextLayouter* layouter) {
    // Going through OnChar makes the space the last character, so a second break in a row adds
    // nothing.
    if (last_ == kExclamation || last_ == kQuestion) OnChar(layouter, kIdeographicSpace);
}

}  // namespace rinto
