/*
 * Feeds UTF-8 text to a layouter one code point at a time, between a begin and an end event.
 */
#include "message/PlainTextParser.h"

#include "base/UTF.h"
#include "message/TextLayouter.h"

namespace rinto {

PlainTextParser::PlainTextParser(const std::string& text, bool ignoreNewLines)
    : text_(text), ignoreNewLines_(ignoreNewLines) {}

void PlainTextParser::Parse(TextLayouter* layouter) {
    layouter->OnBeginLayout();
    const char* cursor = text_.c_str();
    while (char32_t code = UTF::Read(&cursor)) {
        // Control codes below 32 other than the line feed are dropped, so a CR LF pair makes one
        // break.
        if (code >= 32) {
            layouter->OnChar(code);
        } else if (code == '\n' && !ignoreNewLines_) {
            layouter->OnNewLine();
        }
    }
    layouter->OnEndLayout();
}

}  // namespace rinto
