// Expressions of the scenario language as the parser builds them. The code generator resolves
// names in place (NAME becomes NUM or REF) and may rewrite a tree while it lowers it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "snr/Lexer.h"

namespace rinto::tool::snr {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
    enum Kind { NUM, REF, NAME, UNARY, BINARY, TERNARY, CALL, LIST, STRING } kind = NUM;
    int64_t value = 0;  // NUM: the constant; REF: the raw operand
    std::string text;   // NAME, operator, function name, STRING's UTF-8
    std::vector<ExprPtr> kids;
    SourcePos pos;
    const Token* token = nullptr;  // STRING: its token, for the columns of its characters
    bool bad = false;              // already reported
};

// The machine computes in 32 bits; constants are folded the same way.
inline int32_t Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace rinto::tool::snr
