#include "RecordingLayouter.h"

#include <cstdio>

#include "base/UTF.h"

namespace rinto::test {

void RecordingLayouter::OnChar(char32_t code) {
    // Control characters and spaces are written as code points so that the line stays readable.
    if (code <= 0x20 || code == 0x3000) {
        char text[16];
        std::snprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(code));
        Add(text);
    } else {
        Add(UTF::ToUTF8(std::u32string(1, code)));
    }
}

}  // namespace rinto::test
