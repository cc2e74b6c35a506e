/*
 * Turns expression trees into bytecode that stores a 16-bit result in a register or branches on a
 * truth value. Each tree is first resolved in place, so names become constants or register
 * operands, and then folded if it is constant. What remains is emitted as a single CALC
 * instruction when its operands fit 16 bits, otherwise as one RPN expression that keeps 32-bit
 * intermediates. Temporaries come from a counter shared by the whole statement, so BeginStatement
 * has to run before the first expression of each one. Errors go to the diagnostics and emission
 * stops or carries on with a placeholder operand, so the bytes written are meaningful only if no
 * error was reported.
 */
#include "snr/ExprCompiler.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/UTF.h"
#include "message/MessageTextParser.h"
#include "script/ScriptFormat.h"
#include "snr/Labels.h"
#include "snr/Operators.h"
#include "snr/SnrWriter.h"
#include "snr/Symbols.h"
#include "snr/TextEncoder.h"

namespace rinto::tool::snr {

using namespace rinto::snr;

ExprCompiler::ExprCompiler(SnrWriter& writer, Labels& labels, Symbols& symbols, Diagnostics& diagnostics)
    : writer_(writer), labels_(labels), symbols_(symbols), diagnostics_(diagnostics), nextTemp_(kFirstTemp) {}

// Makes the temporaries of the previous statement reusable. Calling it halfway through a statement
// would let a new temporary overwrite one whose value is still needed.
void ExprCompiler::BeginStatement() {
    nextTemp_ = kFirstTemp;
}

// Names become constants or register operands; calls are checked against the functions.
bool ExprCompiler::Resolve(Expr& e) {
    // A node that has already been reported fails silently, so one mistake gives one message
    // however often the tree is resolved again.
    if (e.bad) return false;
    const size_t errorsBefore = diagnostics_.Count();
    const bool ok = ResolveNow(e);
    // If the failure came from a kid reported earlier, no new error was added and this node stays
    // unmarked; it still fails next time, because the kid does.
    if (!ok && diagnostics_.Count() > errorsBefore) e.bad = true;
    return ok;
}

// Rewrites names in the tree itself. NUM and REF nodes have no kids and pass through the default
// case, so resolving a finished tree again is harmless, and Assign, Materialize and CondJump rely
// on that.
bool ExprCompiler::ResolveNow(Expr& e) {
    switch (e.kind) {
        case Expr::NAME: {
            // true is 1 while a comparison gives -1; both count as true because tests look for a
            // non-zero value.
            if (e.text == "true" || e.text == "false") {
                e.kind = Expr::NUM;
                e.value = e.text == "true" ? 1 : 0;
                return true;
            }
            // Arguments are searched before the other symbols, so an argument hides a global of
            // the same name.
            if (const int arg = symbols_.FindArg(e.text); arg >= 0) {
                e.kind = Expr::REF;
                e.value = ArgRef(arg);
                return true;
            }
            const Symbol* symbol = symbols_.Find(e.text);
            if (!symbol) {
                diagnostics_.Error(e.pos, "unknown name '" + e.text + "'");
                return false;
            }
            // Only a VAR has a register; every other kind of symbol is replaced by its constant
            // value.
            if (symbol->kind == SymbolKind::VAR) {
                e.kind = Expr::REF;
                e.value = GlobalRef(symbol->value);
            } else {
                e.kind = Expr::NUM;
                e.value = symbol->value;
            }
            return true;
        }
        case Expr::CALL: {
            if (e.text == "[]") {
                diagnostics_.Error(e.pos, "a list lookup must be the whole right-hand side of an assignment");
                return false;
            }
            const Function* f = Operators::FindFunction(e.text);
            if (!f) {
                if (Operators::IsInstruction(e.text)) {
                    diagnostics_.Error(e.pos,
                                       e.text + "() must be the whole right-hand side of an assignment");
                } else {
                    diagnostics_.Error(e.pos, "unknown function '" + e.text + "'");
                }
                return false;
            }
            if (static_cast<int>(e.kids.size()) != f->args) {
                diagnostics_.Error(e.pos, e.text + "() takes " + std::to_string(f->args) +
                                              (f->args == 1 ? " value" : " values"));
                return false;
            }
            bool ok = true;
            // Resolve stands left of && so that every kid is checked and reports its own errors
            // even after an earlier one has failed.
            for (ExprPtr& kid : e.kids) ok = Resolve(*kid) && ok;
            return ok;
        }
        case Expr::LIST:
            diagnostics_.Error(e.pos, "a list is not a value here");
            return false;
        case Expr::STRING:
            diagnostics_.Error(e.pos, "a string is not a number");
            return false;
        default: {
            bool ok = true;
            for (ExprPtr& kid : e.kids) ok = Resolve(*kid) && ok;
            return ok;
        }
    }
}

// Constant folding with the machine's own 32-bit rules; false when e is not constant.
bool ExprCompiler::Fold(Expr& e, int64_t& value) {
    // True has all bits set, so ~ turns a flag into the opposite flag.
    auto flag = [](bool b) -> int64_t { return b ? -1 : 0; };
    switch (e.kind) {
        case Expr::NUM:
            value = Wrap32(e.value);
            return true;
        case Expr::UNARY: {
            int64_t a;
            if (!Fold(*e.kids[0], a)) return false;
            // The negation is done in 64 bits, so -2147483648 does not overflow; it wraps back to
            // itself.
            if (e.text == "-")
                value = Wrap32(-a);
            else if (e.text == "~")
                value = ~Wrap32(a);
            else
                value = flag(a == 0);
            return true;
        }
        case Expr::BINARY: {
            int64_t a, b;
            // Both sides must be constant, also for && and ||: 0 && v is not folded when v is a
            // register.
            if (!Fold(*e.kids[0], a) || !Fold(*e.kids[1], b)) return false;
            const std::string& op = e.text;
            // Arithmetic is widened to 64 bits and wrapped afterwards, so 2147483647 + 1 gives
            // -2147483648 without signed overflow. Division and remainder by zero give 0. Shift
            // counts use their low 8 bits: 1 << 256 is 1 and 1 << 32 is 0, while a right shift
            // stops at 31 and leaves only the sign, so -8 >> 40 is -1.
            const int32_t x = Wrap32(a), y = Wrap32(b);
            if (op == "+")
                value = Wrap32(int64_t(x) + y);
            else if (op == "-")
                value = Wrap32(int64_t(x) - y);
            else if (op == "*")
                value = Wrap32(int64_t(x) * y);
            else if (op == "/")
                value = y == 0 ? 0 : Wrap32(int64_t(x) / y);
            else if (op == "%")
                value = y == 0 ? 0 : Wrap32(int64_t(x) % y);
            else if (op == "<<")
                value = (uint32_t(y) & 255) >= 32 ? 0 : Wrap32(int64_t(uint32_t(x) << (uint32_t(y) & 255)));
            else if (op == ">>")
                value = x >> std::min<uint32_t>(uint32_t(y) & 255, 31);
            else if (op == "&")
                value = x & y;
            else if (op == "|")
                value = x | y;
            else if (op == "^")
                value = x ^ y;
            else if (op == "==")
                value = flag(x == y);
            else if (op == "!=")
                value = flag(x != y);
            else if (op == "<")
                value = flag(x < y);
            else if (op == "<=")
                value = flag(x <= y);
            else if (op == ">")
                value = flag(x > y);
            else if (op == ">=")
                value = flag(x >= y);
            else if (op == "&&")
                value = flag(x != 0 && y != 0);
            else if (op == "||")
                value = flag(x != 0 || y != 0);
            else
                return false;
            return true;
        }
        case Expr::TERNARY: {
            int64_t c, y, n;
            // All three parts must fold, even the one that is not chosen.
            if (!Fold(*e.kids[0], c) || !Fold(*e.kids[1], y) || !Fold(*e.kids[2], n)) return false;
            value = c != 0 ? y : n;
            return true;
        }
        case Expr::CALL: {
            // Only the exact integer functions fold; the float ones run on the machine.
            std::vector<int64_t> a(e.kids.size());
            for (size_t i = 0; i < e.kids.size(); ++i) {
                if (!Fold(*e.kids[i], a[i])) return false;
            }
            // Indexing the values relies on Resolve having matched the number of kids to the
            // function.
            const int32_t x = Wrap32(a[0]);
            // fmul and fdiv work on values scaled by 1000: fmul(1500, 2000) is 3000000 / 1000 =
            // 3000. The product wraps to 32 bits before the division, so fmul(50000, 50000)
            // divides -1794967296 and gives -1794967.
            if (e.text == "abs")
                value = x < 0 ? Wrap32(-int64_t(x)) : x;
            else if (e.text == "bool")
                value = flag(x != 0);
            else if (e.text == "bit")
                value = (uint32_t(a[1]) & 255) < 32 ? (uint32_t(x) >> (uint32_t(a[1]) & 255)) & 1 : 0;
            else if (e.text == "fmul")
                value = Wrap32(Wrap32(int64_t(x) * Wrap32(a[1])) / 1000);
            else if (e.text == "fdiv")
                value = Wrap32(a[1]) == 0 ? 0 : Wrap32(Wrap32(int64_t(x) * 1000) / Wrap32(a[1]));
            else
                return false;
            return true;
        }
        default:
            return false;
    }
}

// Takes ownership of the tree and drops it on return. A null tree fails without a message, and
// value is written only on success.
bool ExprCompiler::ConstValue(ExprPtr e, int64_t& value, const char* what) {
    if (!e) return false;
    if (!Resolve(*e)) return false;
    if (!Fold(*e, value)) {
        diagnostics_.Error(e->pos, std::string(what) + " must be a constant");
        return false;
    }
    return true;
}

// Temporaries are never given back one by one. When they run out, the last register is returned so
// that emission can go on after the error.
int ExprCompiler::AllocTemp(const SourcePos& pos) {
    if (nextTemp_ >= kGlobalRegisters) {
        diagnostics_.Error(pos, "expression too complex (out of temporary registers)");
        return GlobalRef(kGlobalRegisters - 1);
    }
    return GlobalRef(nextTemp_++);
}

// A number operand for e: the constant or variable itself, or a temporary holding it.
int ExprCompiler::Materialize(Expr& e) {
    // After an error the operand is a plain 0, which lets the caller finish its instruction.
    if (!Resolve(e)) return 0;
    int64_t value = 0;
    if (Fold(e, value)) {
        if (!Fits16(value, e.pos)) return 0;
        // The cast keeps the 16 bits, so 40000 becomes -25536.
        const int16_t low = static_cast<int16_t>(value);
        // A constant below kMinConstant has no operand form of its own and falls through to be
        // loaded into a temporary.
        if (low >= kMinConstant) return low;
    } else if (e.kind == Expr::REF) {
        return static_cast<int>(e.value);
    }
    // The temporary is reserved before e is computed, so temporaries needed inside e get other
    // registers.
    const int temp = AllocTemp(e.pos);
    Assign(temp, e, e.pos);
    return temp;
}

// Tries the cheapest form first: a constant, then one CALC instruction, then RPN. Nothing is
// emitted for a tree that does not resolve or a constant that does not fit 16 bits.
void ExprCompiler::Assign(int dest, Expr& e, const SourcePos& pos) {
    if (!Resolve(e)) return;
    int64_t folded = 0;
    if (Fold(e, folded)) {
        if (Fits16(folded, pos)) AssignConstant(dest, static_cast<int16_t>(folded));
        return;
    }
    if (AssignCalc(dest, e)) return;
    // Everything else is one RPN expression; CALC-only functions inside it are computed first.
    Lower(e);
    // Lower emits whole instructions of its own, so it must be finished before this opcode;
    // otherwise they would land inside the RPN code.
    writer_.Emit8(OP_RPNCALC);
    writer_.Emit16(dest);
    int depth = 0;
    int maxDepth = 0;
    EmitRpn(e, depth, maxDepth);
    writer_.Emit8(RPN_END);
    // The depth is known only after the code has been written, so an expression that is too deep
    // is reported but still emitted.
    if (maxDepth > kRpnStack) diagnostics_.Error(pos, "expression too deep for the machine's 32-entry stack");
}

// Expects a value already cut to 16 bits and picks the instructions by its range, since not every
// 16-bit value can be written as an operand.
void ExprCompiler::AssignConstant(int dest, int16_t value) {
    writer_.Emit8(OP_CALC2);
    if (value >= kMinConstant) {
        writer_.Emit8(CALC2_MOV);
        writer_.Emit16(dest);
        writer_.Emit16(value);
    } else if (value > -32768) {
        // Below the operand range: store the negation and negate it.
        writer_.Emit8(CALC2_MOV);
        writer_.Emit16(dest);
        writer_.Emit16(-value);
        // Without the 0x80 bit CALC1 works in place, so dest is both source and result.
        writer_.Emit8(OP_CALC1);
        writer_.Emit8(CALC1_NEG);
        writer_.Emit16(dest);
    } else {
        // -32768 has no positive 16-bit counterpart to negate. 1 << 15 is 32768, whose 16 bits are
        // the same as those of -32768.
        writer_.Emit8(CALC2_SHL | 0x80);
        writer_.Emit16(dest);
        writer_.Emit16(1);
        writer_.Emit16(15);
    }
}

// The forms one CALC1 or CALC2 computes from 16-bit operands; false for any other.
bool ExprCompiler::AssignCalc(int dest, Expr& e) {
    auto leaf = [&](Expr& kid) { return Exact16(kid); };
    // A bare register is copied with MOV.
    if (e.kind == Expr::REF) {
        writer_.Emit8(OP_CALC2);
        writer_.Emit8(CALC2_MOV);
        writer_.Emit16(dest);
        writer_.Emit16(static_cast<int>(e.value));
        return true;
    }
    if (e.kind == Expr::UNARY && (e.text == "-" || e.text == "~") && leaf(*e.kids[0])) {
        // The 0x80 bit used below marks the form that names a source apart from the destination.
        const int source = Materialize(*e.kids[0]);
        writer_.Emit8(OP_CALC1);
        writer_.Emit8((e.text == "-" ? CALC1_NEG : CALC1_NOT) | 0x80);
        writer_.Emit16(dest);
        writer_.Emit16(source);
        return true;
    }
    if (e.kind == Expr::BINARY) {
        const BinaryOp* op = Operators::FindBinary(e.text);
        // A side that is itself a calculation is left to RPN, because a 16-bit temporary could cut
        // it. With a = b = 300, a * b / 100 must divide 90000, not the 24464 that a register would
        // keep.
        if (!op || op->calc2 < 0 || !leaf(*e.kids[0]) || !leaf(*e.kids[1])) return false;
        // Loading a constant below kMinConstant emits an instruction, so both operands must be
        // ready before the opcode byte is written.
        const int l = Materialize(*e.kids[0]);
        const int r = Materialize(*e.kids[1]);
        writer_.Emit8(OP_CALC2);
        // When the left operand is the destination, the in-place form saves two bytes. x = 5 - x
        // does not qualify and names all three operands.
        if (l == dest) {
            writer_.Emit8(op->calc2);
            writer_.Emit16(dest);
            writer_.Emit16(r);
        } else {
            writer_.Emit8(op->calc2 | 0x80);
            writer_.Emit16(dest);
            writer_.Emit16(l);
            writer_.Emit16(r);
        }
        return true;
    }
    if (e.kind != Expr::CALL) return false;
    const Function* f = Operators::FindFunction(e.text);
    bool leaves = true;
    for (ExprPtr& kid : e.kids) leaves = leaves && leaf(*kid);
    // A function that has an RPN code goes there when its arguments are calculations. One without
    // must be handled here whatever its arguments are, and Materialize puts them in temporaries.
    // Apart from bit, such a function needs a calc1 or calc2 code, or Assign and Lower would call
    // each other without end.
    if (!f || !(leaves || f->rpn < 0)) return false;
    if (f->calc1 >= 0) {
        const int source = Materialize(*e.kids[0]);
        writer_.Emit8(OP_CALC1);
        writer_.Emit8(f->calc1 | 0x80);
        writer_.Emit16(dest);
        writer_.Emit16(source);
        return true;
    }
    if (f->calc2 >= 0) {
        const int l = Materialize(*e.kids[0]);
        const int r = Materialize(*e.kids[1]);
        writer_.Emit8(OP_CALC2);
        writer_.Emit8(f->calc2 | 0x80);
        writer_.Emit16(dest);
        writer_.Emit16(l);
        writer_.Emit16(r);
        return true;
    }
    return false;
}

// Works from the kids upward, so in nested calls the inner result is already a register when the
// outer one is computed. Calls in both branches of a ternary are computed, whichever is selected
// later.
void ExprCompiler::Lower(Expr& e) {
    for (ExprPtr& kid : e.kids) Lower(*kid);
    if (e.kind != Expr::CALL) return;
    const Function* f = Operators::FindFunction(e.text);
    // bit stays in the tree because EmitRpn writes it as a shift and a mask.
    if (!f || f->rpn >= 0 || e.text == "bit") return;
    int64_t folded;
    if (Fold(e, folded)) return;
    const int temp = AllocTemp(e.pos);
    Assign(temp, e, e.pos);
    // The call node becomes a register leaf, so EmitRpn only has to push it.
    e.kind = Expr::REF;
    e.value = temp;
    e.kids.clear();
}

// Writes operands before their operator, and each call leaves exactly one more value on the stack.
// depth follows the current height and maxDepth the highest point, which Assign checks.
void ExprCompiler::EmitRpn(const Expr& e, int& depth, int& maxDepth) {
    auto push = [&](int operand) {
        writer_.Emit8(RPN_PUSH);
        writer_.Emit16(operand);
        maxDepth = std::max(maxDepth, ++depth);
    };
    // An operator takes pops values and leaves one, so a binary one lowers the depth by 1 and a
    // unary one leaves it alone.
    auto op = [&](int code, int pops) {
        writer_.Emit8(code);
        depth -= pops - 1;
    };
    int64_t folded;
    if (e.kind == Expr::REF) {
        push(static_cast<int>(e.value));
        return;
    }
    // Fold does not change the tree, which makes the const_cast harmless. A constant subtree
    // shrinks to a single value here.
    if (Fold(const_cast<Expr&>(e), folded)) {
        const int32_t value = Wrap32(folded);
        if (value >= kMinConstant && value <= 32767) {
            push(value);
        } else if (value < kMinConstant && value >= -32767) {
            push(-value);
            op(RPN_NEG, 1);
        } else {
            // Any other 32-bit value: high half shifted up, plus the low half.
            const int32_t high = value >> 16;
            // For 100000 the high half is 1 and the low half 34464. 1 << 16 gives 65536, then
            // 17232 << 1 gives 34464, and the OR joins them to 100000.
            const int32_t low = value & 0xFFFF;
            // The high half can itself lie below kMinConstant, so it goes through the same choice
            // of forms. The temporary node lives until the call returns.
            EmitRpn(
                *[&] {
                    auto n = std::make_unique<Expr>();
                    n->value = high;
                    return n;
                }(),
                depth, maxDepth);
            push(16);
            op(RPN_SHL, 2);
            // Operands stop at 32767, so a larger low half is pushed halved and shifted back.
            if (low > 32767) {
                push(low >> 1);
                push(1);
                op(RPN_SHL, 2);
                op(RPN_OR, 2);
                // Halving drops the lowest bit, so an odd low half gets it back: 34465 is pushed
                // as 17232, shifted to 34464 and ORed with 1.
                if (low & 1) {
                    push(1);
                    op(RPN_OR, 2);
                }
            } else if (low) {
                push(low);
                op(RPN_OR, 2);
            }
        }
        return;
    }
    switch (e.kind) {
        case Expr::UNARY:
            EmitRpn(*e.kids[0], depth, maxDepth);
            op(e.text == "-" ? RPN_NEG : e.text == "~" ? RPN_NOT : RPN_LNOT, 1);
            return;
        case Expr::BINARY:
            EmitRpn(*e.kids[0], depth, maxDepth);
            EmitRpn(*e.kids[1], depth, maxDepth);
            op(Operators::FindBinary(e.text)->rpn, 2);
            return;
        case Expr::TERNARY:
            // The condition is pushed last so that it is on top for SELECT. Both alternatives are
            // always computed.
            EmitRpn(*e.kids[2], depth, maxDepth);
            EmitRpn(*e.kids[1], depth, maxDepth);
            EmitRpn(*e.kids[0], depth, maxDepth);
            op(RPN_SELECT, 3);
            return;
        case Expr::CALL: {
            const Function* f = Operators::FindFunction(e.text);
            for (const ExprPtr& kid : e.kids) EmitRpn(*kid, depth, maxDepth);
            // bit(x, n) becomes (x >> n) & 1.
            if (e.text == "bit") {
                op(RPN_SHR, 2);
                push(1);
                op(RPN_AND, 2);
            } else {
                op(f->rpn, f->args);
            }
            return;
        }
        // Kinds that Resolve does not let through end here; the 0 keeps the stack depth balanced.
        default:
            push(0);
            return;
    }
}

// Jumps to label when the truth of e equals jumpIf.
void ExprCompiler::CondJump(Expr& e, bool jumpIf, int label) {
    if (!Resolve(e)) return;
    int64_t folded;
    if (Fold(e, folded)) {
        // A constant condition becomes an unconditional jump or no code at all.
        if ((folded != 0) == jumpIf) labels_.EmitJump(label);
        return;
    }
    if (e.kind == Expr::UNARY && e.text == "!") {
        // Negation costs no code; it only swaps the truth value that jumps.
        CondJump(*e.kids[0], !jumpIf, label);
        return;
    }
    if (e.kind == Expr::BINARY && (e.text == "&&" || e.text == "||")) {
        const bool isAnd = e.text == "&&";
        if (isAnd != jumpIf) {
            // && jumping when false, || jumping when true: either side decides alone.
            CondJump(*e.kids[0], jumpIf, label);
            CondJump(*e.kids[1], jumpIf, label);
        } else {
            // Here the first side can only rule the jump out. For a && b jumping when true, a
            // false a goes to skip, and b alone then decides whether to jump to label.
            const int skip = labels_.New();
            CondJump(*e.kids[0], !jumpIf, skip);
            CondJump(*e.kids[1], jumpIf, label);
            labels_.Place(skip);
        }
        return;
    }
    int cond = -1;
    Expr* a = nullptr;
    Expr* b = nullptr;
    if (e.kind == Expr::BINARY) {
        // These operators can be tested by the branch itself, provided both sides fit 16-bit
        // operands. Otherwise the comparison is computed in 32 bits and its flag is tested.
        static const std::map<std::string, int> conds = {{"==", COND_EQ}, {"!=", COND_NE}, {">=", COND_GE},
                                                         {">", COND_GT},  {"<=", COND_LE}, {"<", COND_LT},
                                                         {"&", COND_AND}};
        auto it = conds.find(e.text);
        if (it != conds.end()) {
            cond = it->second;
            a = e.kids[0].get();
            b = e.kids[1].get();
        }
    } else if (e.kind == Expr::CALL && e.text == "bit") {
        cond = COND_BIT;
        a = e.kids[0].get();
        b = e.kids[1].get();
    }
    int left;
    int right;
    if (cond >= 0 && Exact16(*a) && Exact16(*b)) {
        // As in AssignCalc, loading an operand may emit code, so it comes before the branch
        // opcode.
        left = Materialize(*a);
        right = Materialize(*b);
    } else if (!Exact16(e) && !IsFlag(e)) {
        // The test must see all 32 bits, so "not 0" is computed with the value.
        auto value = std::make_unique<Expr>(std::move(e));
        e = Expr();
        e.kind = Expr::BINARY;
        e.text = "!=";
        e.pos = value->pos;
        e.kids.push_back(std::move(value));
        e.kids.push_back(std::make_unique<Expr>());
        cond = COND_NE;
        left = Materialize(e);
        right = 0;
    } else {
        // A register or a flag keeps its truth in 16 bits and can be compared with 0 directly.
        cond = COND_NE;
        left = Materialize(e);
        right = 0;
    }
    writer_.Emit8(OP_BRANCH);
    // Jumping on false uses the same condition with the invert bit set.
    writer_.Emit8(cond | (jumpIf ? 0 : COND_INVERT));
    writer_.Emit16(left);
    writer_.Emit16(right);
    labels_.EmitTarget(label);
}

// Returns an empty string after a character that cannot be encoded, and a string cut to limit when
// it is too long; both cases report an error.
std::string ExprCompiler::EncodeString(const Token& token, bool message, size_t limit) {
    std::string bytes;
    size_t bad = 0;
    if (!TextEncoder::Encode(token.text, message, bytes, bad)) {
        SourcePos pos = token.pos;
        // bad counts characters, not bytes, so it indexes the token's columns and the UTF-32 text
        // alike. Without a column the error points at the start of the token.
        if (bad < token.columns.size()) pos.column = token.columns[bad];
        const std::u32string text = UTF::ToUTF32(token.text);
        const std::string ch = bad < text.size() ? UTF::ToUTF8(std::u32string(1, text[bad])) : "?";
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", bad < text.size() ? static_cast<unsigned>(text[bad]) : 0u);
        if (message && bad < text.size() && TextEncoder::IsHalfWidthForm(text[bad])) {
            diagnostics_.Error(pos, "half-width '" + ch + "' (" + code + ") would show as '" +
                                        UTF::ToUTF8(std::u32string(1, HanToZen(text[bad]))) +
                                        "' in a message; write the full-width form");
        } else {
            diagnostics_.Error(pos, "character '" + ch + "' (" + code + ") has no Shift-JIS code");
        }
        return std::string();
    }
    // The limit applies to the encoded bytes, not to the characters.
    if (bytes.size() > limit) {
        diagnostics_.Error(token.pos, "string of " + std::to_string(bytes.size()) + " bytes is longer than " +
                                          std::to_string(limit));
        bytes.resize(limit);
    }
    return bytes;
}

// Comparisons and logical operators give -1 or 0, which 16 bits hold.
bool ExprCompiler::IsFlag(const Expr& e) const {
    if (e.kind == Expr::UNARY) return e.text == "!";
    if (e.kind == Expr::CALL) return e.text == "bool" || e.text == "bit";
    return e.kind == Expr::BINARY && Operators::IsFlagOperator(e.text);
}

// True when a 16-bit operand carries the exact value of e. The constant 40000 does not qualify,
// since as an operand it would read as -25536, so comparisons with it are done in 32 bits. Any
// calculation that is not constant gives false, however small its result.
bool ExprCompiler::Exact16(Expr& e) {
    int64_t v = 0;
    if (Fold(e, v)) return Wrap32(v) >= -32768 && Wrap32(v) <= 32767;
    return e.kind == Expr::REF;
}

// Registers hold 16 bits; a constant is taken as signed or, up to 65535, as unsigned.
bool ExprCompiler::Fits16(int64_t value, const SourcePos& pos) {
    // 65535 passes and is stored as -1; 65536 and -32769 are refused.
    if (value >= -32768 && value <= 65535) return true;
    diagnostics_.Error(pos, "value " + std::to_string(value) + " does not fit in 16 bits");
    return false;
}

// Accepts global variables and arguments, since both resolve to REF. A named constant becomes NUM
// and gets the caller's message; operand is set only on success.
bool ExprCompiler::Destination(Expr& e, const char* error, int& operand) {
    if (!Resolve(e)) return false;
    if (e.kind != Expr::REF) {
        diagnostics_.Error(e.pos, error);
        return false;
    }
    operand = static_cast<int>(e.value);
    return true;
}

// Encodes from the token rather than from e.text, because the token has the columns for error
// positions. An expression without a token gives an empty string and no error.
std::string ExprCompiler::EncodeExprString(const Expr& e, bool message, size_t limit) {
    return e.token ? EncodeString(*e.token, message, limit) : std::string();
}

}  // namespace rinto::tool::snr
