// Expressions to machine code: names resolved against the Symbols, constants folded with the
// machine's own 32-bit rules, and what remains turned into CALC1, CALC2 or RPNCALC
// instructions, with registers from kFirstTemp up holding intermediate values of the
// statement being compiled. Conditions become BRANCH instructions to a label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "snr/Diagnostics.h"
#include "snr/Expr.h"

namespace rinto::tool::snr {

class Labels;
class SnrWriter;
class Symbols;

class ExprCompiler {
public:
    ExprCompiler(SnrWriter& writer, Labels& labels, Symbols& symbols, Diagnostics& diagnostics);

    // Every statement starts with all temporary registers free.
    void BeginStatement();

    // Names become NUM or REF, in place; false on an error, which is reported once.
    bool Resolve(Expr& e);
    // The value when e is constant (resolved first).
    bool Fold(Expr& e, int64_t& value);
    // The same, reporting "`what` must be a constant" when it is not.
    bool ConstValue(ExprPtr e, int64_t& value, const char* what);
    // A number operand for e: the constant or variable itself, or a temporary computed into.
    int Materialize(Expr& e);
    // Code for dest := e; dest is a raw register operand.
    void Assign(int dest, Expr& e, const SourcePos& pos);
    // Code that jumps to label when the truth of e equals jumpIf.
    void CondJump(Expr& e, bool jumpIf, int label);
    // The register operand e names; otherwise reports `error` at e.
    bool Destination(Expr& e, const char* error, int& operand);
    // A variable, or a constant whose 32-bit value a 16-bit register holds unchanged: only
    // these may become CALC and BRANCH operands, which the machine reads as 16-bit values.
    bool Exact16(Expr& e);

    // Shift-JIS bytes of a string token (message: with the half-width forms of message
    // texts); an error names the character. Cut to `limit` bytes, with an error.
    std::string EncodeString(const Token& token, bool message, size_t limit);
    std::string EncodeExprString(const Expr& e, bool message, size_t limit);

private:
    bool ResolveNow(Expr& e);
    bool IsFlag(const Expr& e) const;
    bool Fits16(int64_t value, const SourcePos& pos);
    int AllocTemp(const SourcePos& pos);
    void AssignConstant(int dest, int16_t value);
    bool AssignCalc(int dest, Expr& e);
    void Lower(Expr& e);  // CALC-only calls into temps
    void EmitRpn(const Expr& e, int& depth, int& maxDepth);

    SnrWriter& writer_;
    Labels& labels_;
    Symbols& symbols_;
    Diagnostics& diagnostics_;
    int nextTemp_ = 0;
};

}  // namespace rinto::tool::snr
