// Text form of a scenario image for `rinto-tool snr dump`: the header, every table and a
// listing of the bytecode with a label at every jump and call target.
#pragma once

#include <string>

namespace rinto {
class Script;
}

namespace rinto::tool::snr {

class Disassembler {
public:
    static std::string Dump(const Script& script);
};

}  // namespace rinto::tool::snr
