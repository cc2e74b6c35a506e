// The hanging quote of a message body, shared by the layouters that show a speaker's lines: a
// first body paragraph that opens with 「, 『 or （ hangs its wrapped lines under the character
// after the bracket, until the paragraph in which the matching closing bracket was read has been
// laid out. Because the closing bracket is seen when it is parsed, before its paragraph is broken
// into lines, the first line of that paragraph is the last one indented.
#pragma once

#include <cstddef>
#include <vector>

#include "message/MessageTextLayouter.h"

namespace rinto {

class QuoteIndent {
public:
    // No quote open, no indent.
    void Reset();
    // Before a body character is laid out; `opensBody` for the first character of the first
    // body paragraph. `width` is the layouter's line width, narrowed while lines hang.
    void OnBodyChar(char32_t code, bool opensBody, float& width);
    // After the line of commands [first, end) was closed.
    void OnLine(const std::vector<MessageTextLayouter::Command*>& commands, size_t first, size_t end,
                float& width);

private:
    enum QUOTE { QUOTE_NONE = -1, QUOTE_OPENED = 0, QUOTE_INDENTING = 1, QUOTE_CLOSED = 2 };

    QUOTE quote_ = QUOTE_NONE;
    char32_t closing_ = 0;
    float indent_ = 0.0f;
};

}  // namespace rinto
