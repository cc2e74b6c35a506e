// A parser turns one string into an ordered stream of events on a layouter.
#pragma once

namespace rinto {

class TextLayouter;

class TextParser {
public:
    virtual ~TextParser();
    // Synchronous: OnBeginLayout first and OnEndLayout last, exactly once each, whatever the text.
    virtual void Parse(TextLayouter* layouter) = 0;
};

}  // namespace rinto
