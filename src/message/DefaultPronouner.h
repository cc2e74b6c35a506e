// The heroine's names for `%0` (family name) and `%1` (given name); any other selector gives
// "？？？". Reads g_saveData at every substitution, so it runs on the GL thread like the save
// data's other readers, unless it keeps the names: a parser on a worker thread uses a pronouner
// that kept them (KeepNames, on the GL thread) before the worker started.
#pragma once

#include "message/MessageTextParser.h"

namespace rinto {

class DefaultPronouner : public MessageTextParser::PronounDelegate {
public:
    std::string Transform(MessageTextParser* parser, char32_t selector) override;
    // From now on the names as they are now. GL thread.
    void KeepNames();
    std::string GetName(int index) const;

private:
    bool kept_ = false;
    std::string names_[2];
};

}  // namespace rinto
