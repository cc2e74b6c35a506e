// The operators and functions of the scenario language and the machine operations behind
// them: an RPN op, and where one exists the CALC1 or CALC2 op that computes the same thing.
#pragma once

#include <string>

namespace rinto::tool::snr {

struct BinaryOp {
    const char* text;
    int precedence;  // higher binds tighter
    int rpn;
    int calc2;  // -1 when CALC2 has no such op
};

// rpn < 0: computed by CALC1 (calc1 >= 0) or CALC2 (calc2 >= 0) only.
struct Function {
    const char* name;
    int args;
    int rpn;
    int calc1;
    int calc2;
};

class Operators {
public:
    // Null when the text is no binary operator, or the name no function.
    static const BinaryOp* FindBinary(const std::string& text);
    static const Function* FindFunction(const std::string& name);
    // random, find, tget and ref: whole instructions, allowed only as an assignment's value.
    static bool IsInstruction(const std::string& name);
    // Operators and functions whose result is -1 or 0.
    static bool IsFlagOperator(const std::string& text);
};

}  // namespace rinto::tool::snr
