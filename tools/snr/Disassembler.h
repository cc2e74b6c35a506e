// Text form of a scenario image for `rinto-tool snr dump`: the header, every table and a
// listing of the bytecode with a label at every jump and call target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rinto {
class Script;
}

namespace rinto::tool::snr {

class Disassembler {
public:
    static std::string Dump(const Script& script);

    struct Instruction {
        uint32_t pc;
        uint8_t opcode;
    };
    // Every whole instruction of the code in order, found by the sweep Dump lists (from the entry
    // point to the first table after it); it stops before an instruction that runs past the end.
    static std::vector<Instruction> List(const Script& script);
};

}  // namespace rinto::tool::snr
