// The heroine's names for `%0` (family name) and `%1` (given name); any other selector gives
// "？？？". Reads g_saveData, so it runs on the GL thread like the save data's other readers.
#pragma once

#include "message/MessageTextParser.h"

namespace rinto {

class DefaultPronouner : public MessageTextParser::PronounDelegate {
public:
    std::string Transform(MessageTextParser* parser, char32_t selector) override;
};

}  // namespace rinto
