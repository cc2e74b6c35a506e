// Text without markup: every printable character as it is, line feeds as line breaks.
#pragma once

#include <string>

#include "message/TextParser.h"

namespace rinto {

class PlainTextParser : public TextParser {
public:
    // `text` is UTF-8 and copied. With `ignoreNewLines` line feeds are dropped instead of breaking.
    PlainTextParser(const std::string& text, bool ignoreNewLines);

    void Parse(TextLayouter* layouter) override;

private:
    std::string text_;
    bool ignoreNewLines_;
};

}  // namespace rinto
