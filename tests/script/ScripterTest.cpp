/*
 * Assembles small bytecode programs with SnrWriter, runs them through Scripter and compares the
 * final registers, trace lines and log lines with expected values. Most tests go through RunRegs;
 * the call frame, random and fault tests drive a Scripter directly because they need single steps,
 * a chosen seed or the fault flag. Programs are emitted in the order they execute, and a forward
 * jump is written as a zero word that Patch32 fills once the target offset is known. Table-driven
 * tests that run a program per case build a fresh writer and script each time, so registers never
 * carry over.
 */
#include <gtest/gtest.h>

#include <set>

#include "ScriptTestUtil.h"
#include "script/Scripter.h"

namespace rinto {
namespace {

using test::Arg;
using test::EmitExit;
using test::MakeScript;
using test::Reg;
using test::RunTrace;
using tool::snr::SnrWriter;

// Runs a program to its EXIT and returns the registers.
Scripter::Regs RunRegs(const SnrWriter& w, std::vector<std::string>* trace = nullptr) {
    auto script = MakeScript(w);
    Scripter::Regs regs;
    std::vector<std::string> lines = RunTrace(*script, &regs);
    if (trace) *trace = lines;
    return regs;
}

// Emits a two-operand MOV. The value shares its 16-bit encoding with register and argument
// operands, so a number that equals some Reg(n) would load that register instead of the number
// itself.
void SetReg(SnrWriter& w, int r, int value) {
    w.Emit8(snr::OP_CALC2);
    w.Emit8(snr::CALC2_MOV);
    w.Emit16(Reg(r));
    w.Emit16(value);
}

// The expected value must hold for both encodings of the operation, with and without a separate
// source operand.
struct UnaryCase {
    int op;
    int source;
    int expected;
};

// Runs each operation twice: into r1 with the source as its own operand, and in place on r2.
// Angles count 1000 to the full turn and results are scaled by 1000, so SIN of 250 is a quarter
// turn and gives 1000, and ASIN of 1000 gives 250 back. BITCOUNT of -1 is 16 because only the low
// 16 bits count, while CTZ of 0 is 32. Operations 12 and 0x7F have no meaning and write 0 rather
// than keep the source.
TEST(ScripterCalc, Calc1OpsWithExplicitAndImplicitSource) {
    const UnaryCase cases[] = {
        {snr::CALC1_ZERO, 77, 0},
        {snr::CALC1_NOT, 5, -6},
        {snr::CALC1_NEG, 5, -5},
        {snr::CALC1_ABS, -5, 5},
        {snr::CALC1_SIN, 250, 1000},
        {snr::CALC1_SIN, 750, -1000},
        {snr::CALC1_SIN, 1250, 1000},
        {snr::CALC1_SIN, -250, -1000},
        {snr::CALC1_SIN, 500, 0},
        {snr::CALC1_COS, 0, 1000},
        {snr::CALC1_COS, 500, -1000},
        {snr::CALC1_TAN, 0, 0},
        {snr::CALC1_ASIN, 1000, 250},
        {snr::CALC1_ACOS, 0, 250},
        {snr::CALC1_ATAN, 0, 0},
        {snr::CALC1_ASIN, 2000, 0},  // NaN is defined as 0
        {snr::CALC1_BITCOUNT, 7, 3},
        {snr::CALC1_BITCOUNT, -1, 16},
        {snr::CALC1_CTZ, 8, 3},
        {snr::CALC1_CTZ, 0, 32},
        {12, 99, 0},
        {0x7F, 99, 0},
    };
    for (const UnaryCase& c : cases) {
        SCOPED_TRACE("op " + std::to_string(c.op) + " source " + std::to_string(c.source));
        SnrWriter w;
        w.Emit8(snr::OP_CALC1);
        // Bit 0x80 says that a source operand follows the destination. Without it the instruction
        // is two bytes shorter and reads its source from the destination register.
        w.Emit8(c.op | 0x80);
        w.Emit16(Reg(1));
        w.Emit16(c.source);
        // The in-place form overwrites its own input, so r2 has to hold the source first.
        SetReg(w, 2, c.source);
        w.Emit8(snr::OP_CALC1);
        w.Emit8(c.op);
        w.Emit16(Reg(2));
        EmitExit(w);
        const Scripter::Regs regs = RunRegs(w);
        EXPECT_EQ(regs.values[1], c.expected);
        EXPECT_EQ(regs.values[2], c.expected);
    }
}

// The arctangent of 1.0 is an eighth of a turn, 125 of 1000. 124 is accepted too, because a
// floating-point result just below 125 loses its fraction when converted to an integer.
TEST(ScripterCalc, AtanIsAQuarterTurnScaled) {
    SnrWriter w;
    w.Emit8(snr::OP_CALC1);
    w.Emit8(snr::CALC1_ATAN | 0x80);
    w.Emit16(Reg(1));
    w.Emit16(1000);
    EmitExit(w);
    const int value = RunRegs(w).values[1];
    EXPECT_GE(value, 124);
    EXPECT_LE(value, 125);
}

struct BinaryCase {
    int op;
    int left;
    int right;
    int expected;
};

// Checks the three-operand form with constants and the two-operand form with registers. 30000 +
// 30000 = 60000 wraps to 60000 - 65536 = -5536. Division truncates toward zero and the remainder
// takes the sign of the left side, so -7 / 2 is -3 and -7 % 2 is -1. A zero divisor gives 0. FMUL
// divides its product by 1000: 1500 * 2000 / 1000 = 3000. SETBIT and CLEARBIT leave the value
// alone for a bit outside the 16.
TEST(ScripterCalc, Calc2OpsInBothForms) {
    const BinaryCase cases[] = {
        {snr::CALC2_MOV, 1, 9, 9},           {snr::CALC2_ADD, 30000, 30000, -5536},  // low 16 bits kept
        {snr::CALC2_SUB, 3, 10, -7},         {snr::CALC2_MUL, -12, 11, -132},
        {snr::CALC2_DIV, -7, 2, -3},         {snr::CALC2_DIV, 7, 0, 0},
        {snr::CALC2_MOD, -7, 2, -1},         {snr::CALC2_MOD, 7, -2, 1},
        {snr::CALC2_MOD, 7, 0, 0},           {snr::CALC2_AND, 12, 10, 8},
        {snr::CALC2_OR, 12, 10, 14},         {snr::CALC2_XOR, 12, 10, 6},
        {snr::CALC2_SHL, 1, 15, -32768},     {snr::CALC2_SHL, 1, 16, 0},
        {snr::CALC2_SHL, 1, 32, 0},          {snr::CALC2_SHL, 1, 256 + 2, 4},  // only the low byte counts
        {snr::CALC2_SHR, -8, 1, -4},         {snr::CALC2_SHR, -1, 40, -1},
        {snr::CALC2_SHR, 16000, 40, 0},      {snr::CALC2_FMUL, 1500, 2000, 3000},
        {snr::CALC2_FDIV, 3000, 2000, 1500}, {snr::CALC2_FDIV, 3000, 0, 0},
        {snr::CALC2_ATAN2, 0, 1000, 0},      {snr::CALC2_ATAN2, 1000, 0, 250},
        {snr::CALC2_SETBIT, 0, 3, 8},        {snr::CALC2_SETBIT, 1, 16, 1},
        {snr::CALC2_SETBIT, 1, -1, 1},       {snr::CALC2_CLEARBIT, 15, 0, 14},
        {snr::CALC2_CLEARBIT, 15, 20, 15},   {17, 5, 5, 0},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE("op " + std::to_string(c.op) + " " + std::to_string(c.left) + ", " +
                     std::to_string(c.right));
        SnrWriter w;
        w.Emit8(snr::OP_CALC2);  // r1 := left op right
        // With bit 0x80 the destination is followed by both operands, and the old value of r1
        // plays no part.
        w.Emit8(c.op | 0x80);
        w.Emit16(Reg(1));
        w.Emit16(c.left);
        w.Emit16(c.right);
        // Here r2 is both left operand and destination, and the right operand comes from a
        // register, so this half also covers operand lookup.
        SetReg(w, 2, c.left);  // r2 op= r3
        SetReg(w, 3, c.right);
        w.Emit8(snr::OP_CALC2);
        w.Emit8(c.op);
        w.Emit16(Reg(2));
        w.Emit16(Reg(3));
        EmitExit(w);
        const Scripter::Regs regs = RunRegs(w);
        EXPECT_EQ(regs.values[1], c.expected);
        EXPECT_EQ(regs.values[2], c.expected);
    }
}

// REF stores the encoded operand instead of what it refers to. r100 holds 42 so that an ordinary
// load would show up as 42 in r1 or r2.
TEST(ScripterCalc, Calc2RefLoadsTheOperandAsWritten) {
    SnrWriter w;
    SetReg(w, 100, 42);
    // The cast makes both entries int, since a braced list in a range-for must deduce a single
    // type.
    for (int op : {int(snr::CALC2_REF), snr::CALC2_REF | 0x80}) {
        w.Emit8(snr::OP_CALC2);
        w.Emit8(op);
        w.Emit16(Reg(op == snr::CALC2_REF ? 1 : 2));
        w.Emit16(Reg(100));
        // The three-operand form still carries a second operand, which does not affect the result.
        // Leaving it out would make the decoder take the next two program bytes for it.
        if (op & 0x80) w.Emit16(5);
    }
    EmitExit(w);
    const Scripter::Regs regs = RunRegs(w);
    EXPECT_EQ(regs.values[1], Reg(100));
    EXPECT_EQ(regs.values[2], Reg(100));
}

struct RpnCase {
    const char* name;
    std::vector<int> program;  // op bytes; a push is {0, value}
    int expected;
};

// Comparisons and logical operators give -1 for true and 0 for false. The right operand is on top
// of the stack and a missing one counts as 0, so SUB with only 5 pushed is 0 - 5 = -5. SELECT
// takes its condition from the top. Intermediates keep 32 bits: 30000 * 30000 = 900000000 divides
// back to 30000, which a 16-bit product could not do.
TEST(ScripterCalc, RpnOps) {
    const int P = snr::RPN_PUSH;
    const RpnCase cases[] = {
        {"empty", {}, 0},
        {"push", {P, 5}, 5},
        {"add", {P, 7, P, 2, snr::RPN_ADD}, 9},
        {"sub", {P, 7, P, 2, snr::RPN_SUB}, 5},
        {"mul", {P, 7, P, 2, snr::RPN_MUL}, 14},
        {"div", {P, -7, P, 2, snr::RPN_DIV}, -3},
        {"div0", {P, 7, P, 0, snr::RPN_DIV}, 0},
        {"mod", {P, 7, P, 2, snr::RPN_MOD}, 1},
        {"mod negative", {P, -7, P, 2, snr::RPN_MOD}, -1},
        {"mod0", {P, 7, P, 0, snr::RPN_MOD}, 0},
        {"shl", {P, 3, P, 2, snr::RPN_SHL}, 12},
        {"shl 32", {P, 3, P, 32, snr::RPN_SHL}, 0},
        {"shr capped at 31", {P, -16, P, 200, snr::RPN_SHR}, -1},
        {"and", {P, 12, P, 10, snr::RPN_AND}, 8},
        {"or", {P, 12, P, 10, snr::RPN_OR}, 14},
        {"xor", {P, 12, P, 10, snr::RPN_XOR}, 6},
        {"neg", {P, 4, snr::RPN_NEG}, -4},
        {"not", {P, 4, snr::RPN_NOT}, -5},
        {"abs", {P, -4, snr::RPN_ABS}, 4},
        {"eq", {P, 3, P, 3, snr::RPN_EQ}, -1},
        {"ne", {P, 3, P, 3, snr::RPN_NE}, 0},
        {"ge", {P, 3, P, 3, snr::RPN_GE}, -1},
        {"gt", {P, 3, P, 3, snr::RPN_GT}, 0},
        {"le", {P, 2, P, 3, snr::RPN_LE}, -1},
        {"lt", {P, 3, P, 2, snr::RPN_LT}, 0},
        {"lnot 0", {P, 0, snr::RPN_LNOT}, -1},
        {"lnot 5", {P, 5, snr::RPN_LNOT}, 0},
        {"bool", {P, 5, snr::RPN_BOOL}, -1},
        {"land", {P, 5, P, 0, snr::RPN_LAND}, 0},
        {"lor", {P, 5, P, 0, snr::RPN_LOR}, -1},
        {"select C=0 gives X", {P, 10, P, 20, P, 0, snr::RPN_SELECT}, 10},
        {"select C=1 gives Y", {P, 10, P, 20, P, 1, snr::RPN_SELECT}, 20},
        {"fmul", {P, 1500, P, 3000, snr::RPN_FMUL}, 4500},
        {"fdiv", {P, 4500, P, 3000, snr::RPN_FDIV}, 1500},
        {"fdiv0", {P, 4500, P, 0, snr::RPN_FDIV}, 0},
        {"sin", {P, 250, snr::RPN_SIN}, 1000},
        {"cos", {P, 500, snr::RPN_COS}, -1000},
        {"tan", {P, 0, snr::RPN_TAN}, 0},
        {"30-127 do nothing", {P, 6, 30, 99, 127}, 6},
        {"binary op on an empty stack", {snr::RPN_SUB}, 0},
        {"binary op with one entry", {P, 5, snr::RPN_SUB}, -5},
        {"32-bit intermediate", {P, 30000, P, 30000, snr::RPN_MUL, P, 30000, snr::RPN_DIV}, 30000},
    };
    for (const RpnCase& c : cases) {
        SCOPED_TRACE(c.name);
        SnrWriter w;
        w.Emit8(snr::OP_RPNCALC);
        w.Emit16(Reg(1));
        for (size_t i = 0; i < c.program.size(); ++i) {
            w.Emit8(c.program[i]);
            // Only a push has an operand. Advancing i here keeps the pushed value from being
            // emitted again as an operator byte.
            if (c.program[i] == P) w.Emit16(c.program[++i]);
        }
        // Operators 30 to 127 are passed over, so the expression needs its own end byte; without
        // it the decoder would read on into the EXIT.
        w.Emit8(0xFF);
        EmitExit(w);
        EXPECT_EQ(RunRegs(w).values[1], c.expected);
    }
}

// Thirty-three pushes are one too many for the expression stack. The MOV to r2 after the
// expression is the witness: r2 stays 0 only if nothing ran past the overflow.
TEST(ScripterCalc, RpnStackOverflowStopsTheScenario) {
    SnrWriter w;
    w.Emit8(snr::OP_RPNCALC);
    w.Emit16(Reg(1));
    for (int i = 0; i < 33; ++i) {
        w.Emit8(snr::RPN_PUSH);
        w.Emit16(i);
    }
    w.Emit8(0x80);
    SetReg(w, 2, 1);
    EmitExit(w);
    test::LogCapture log;
    auto script = MakeScript(w);
    Scripter::Regs regs;
    const auto trace = RunTrace(*script, &regs);
    // A fault is reported to the listener as an ordinary EXIT with a false flag and value 0, so
    // the listener sees the scenario end and needs no separate error path.
    EXPECT_EQ(trace, std::vector<std::string>{"EXIT flag=false value=0"});
    EXPECT_EQ(regs.values[2], 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("expression stack overflow"), std::string::npos);
}

// The jumps field describes the plain condition; the test derives the inverted result from it.
struct BranchCase {
    int cond;
    int a;
    int b;
    bool jumps;
};

// COND_AND asks whether a & b is nonzero: 6 & 1 is 0, 6 & 2 is 2. COND_BIT looks at a 32-bit
// sign-extended value, so bit 20 of -1 is set although operands have 16 bits, and bit 32 counts as
// clear. For b = 256 the bit number is 256 & 255 = 0. Unknown conditions are false, which means
// that their inverted forms do jump.
TEST(ScripterControl, BranchConditionsAndInversion) {
    const BranchCase cases[] = {
        {snr::COND_EQ, 3, 3, true},
        {snr::COND_EQ, 3, 4, false},
        {snr::COND_NE, 3, 4, true},
        {snr::COND_GE, 3, 3, true},
        {snr::COND_GE, 2, 3, false},
        {snr::COND_GT, 3, 3, false},
        {snr::COND_GT, -1, -2, true},
        {snr::COND_LE, 3, 3, true},
        {snr::COND_LT, 3, 3, false},
        {snr::COND_LT, -5, 3, true},
        {snr::COND_AND, 6, 1, false},
        {snr::COND_AND, 6, 2, true},
        {snr::COND_BIT, 4, 2, true},
        {snr::COND_BIT, 4, 1, false},
        {snr::COND_BIT, -1, 20, true},
        {snr::COND_BIT, -1, 32, false},
        {snr::COND_BIT, 1, 256, true},  // bit number is b & 255
        {8, 0, 0, false},
        {0x7F, 1, 2, false},
    };
    for (const BranchCase& c : cases) {
        for (bool invert : {false, true}) {
            SCOPED_TRACE("cond " + std::to_string(c.cond) + (invert ? " inverted" : "") + " a " +
                         std::to_string(c.a) + " b " + std::to_string(c.b));
            SnrWriter w;
            w.Emit8(snr::OP_BRANCH);
            w.Emit8(c.cond | (invert ? 0x80 : 0));
            w.Emit16(c.a);
            w.Emit16(c.b);
            // The target comes last in the instruction and is not known yet, so its offset is kept
            // for patching.
            const uint32_t target = w.Here();
            w.Emit32(0);
            SetReg(w, 1, 1);
            EmitExit(w);
            // The taken path starts after the first EXIT, so each run passes exactly one of the
            // two MOVs and r1 tells which.
            w.Patch32(target, w.Here());
            SetReg(w, 1, 2);
            EmitExit(w);
            // Comparing the two booleans with != acts as an exclusive or: inversion flips the
            // expected outcome.
            EXPECT_EQ(RunRegs(w).values[1], c.jumps != invert ? 2 : 1);
        }
    }
}

// LDA, STA, JMPR, CALLR and FIND with an index inside and outside their lists.
TEST(ScripterControl, IndexedInstructionsOutOfRange) {
    // The values sit just below the list, on its first and last entry, just past it and far past
    // it.
    for (int index : {-1, 0, 2, 3, 100}) {
        SCOPED_TRACE("index " + std::to_string(index));
        const bool inRange = index >= 0 && index < 3;
        SnrWriter w;
        SetReg(w, 9, index);
        // LDA r1 := [10, 20, r7][i], with r7 = 30.
        SetReg(w, 7, 30);
        // A nonzero start value shows that an out-of-range LDA writes 0 to its destination instead
        // of leaving it alone.
        SetReg(w, 1, 55);
        w.Emit8(snr::OP_LDA);
        w.Emit16(Reg(1));
        w.Emit16(Reg(9));
        w.Emit16(3);
        w.Emit16(10);
        w.Emit16(20);
        w.Emit16(Reg(7));
        // STA [r2, r3, r4][i] := 77
        w.Emit8(snr::OP_STA);
        w.Emit16(77);
        w.Emit16(Reg(9));
        w.Emit16(3);
        w.Emit16(Reg(2));
        w.Emit16(Reg(3));
        w.Emit16(Reg(4));
        // FIND r5 := index of (i * 10) in [0, 10, 20]
        w.Emit8(snr::OP_CALC2);
        // r8 becomes index * 10, which is in the FIND list exactly when the index is in range: 2
        // gives 20, while 3 gives 30 and -1 gives -10, which are absent.
        w.Emit8(snr::CALC2_MUL | 0x80);
        w.Emit16(Reg(8));
        w.Emit16(Reg(9));
        w.Emit16(10);
        w.Emit8(snr::OP_FIND);
        w.Emit16(Reg(5));
        w.Emit16(Reg(8));
        // FIND stores its list length in one byte, where LDA and STA use a word. A wrong width
        // would shift the rest of the program.
        w.Emit8(3);
        w.Emit16(0);
        w.Emit16(10);
        w.Emit16(20);
        // JMPR to one of three places that set r6 to 100 + k; falling through sets nothing.
        w.Emit8(snr::OP_JMPR);
        w.Emit16(Reg(9));
        w.Emit16(3);
        // The table of 4-byte offsets follows the count directly, so entry k lies at table + 4 * k
        // and the first byte after it is table + 12.
        const uint32_t table = w.Here();
        for (int k = 0; k < 3; ++k) w.Emit32(0);
        // CALLR to a subroutine that adds 1 to r10; out of range calls nothing.
        w.Emit8(snr::OP_CALLR);
        w.Emit16(Reg(9));
        w.Emit16(3);
        const uint32_t calls = w.Here();
        for (int k = 0; k < 3; ++k) w.Emit32(0);
        SetReg(w, 11, 1);  // reached after the call returns or falls through
        EmitExit(w);
        // The subroutine lies behind the EXIT so that only a call can reach it.
        const uint32_t sub = w.Here();
        w.Emit8(snr::OP_CALC2);
        w.Emit8(snr::CALC2_ADD);
        w.Emit16(Reg(10));
        w.Emit16(1);
        w.Emit8(snr::OP_RET);
        for (int k = 0; k < 3; ++k) {
            // Every landing place sets r6 and jumps to table + 12, the CALLR, which is also where
            // an out-of-range JMPR falls through. Both paths therefore run the rest of the
            // program.
            w.Patch32(table + 4 * k, w.Here());
            SetReg(w, 6, 100 + k);
            w.Emit8(snr::OP_JMP);
            w.Emit32(table + 12);
            w.Patch32(calls + 4 * k, sub);
        }
        const Scripter::Regs regs = RunRegs(w);
        // For index 2 the expected 30 comes out of r7, which shows that list entries are evaluated
        // as operands and not copied raw.
        EXPECT_EQ(regs.values[1], inRange ? (index + 1) * 10 : 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(regs.values[2 + k], inRange && k == index ? 77 : 0);
        EXPECT_EQ(regs.values[5], inRange ? index : -1);
        EXPECT_EQ(regs.values[6], inRange ? 100 + index : 0);
        EXPECT_EQ(regs.values[10], inRange ? 1 : 0);
        EXPECT_EQ(regs.values[11], 1);
        // The RET popped the return offset, and an out-of-range CALLR must not have pushed one.
        EXPECT_EQ(regs.depth, 0u);
    }
}

// FILLA takes the value, a count and then that many destination registers. PUSH stores -3 and then
// 9, and POP fills its registers from the top, so r4 receives 9 and r5 receives -3.
TEST(ScripterControl, FillAndPushPopOrder) {
    SnrWriter w;
    w.Emit8(snr::OP_FILLA);
    w.Emit16(-3);
    w.Emit16(3);
    w.Emit16(Reg(1));
    w.Emit16(Reg(2));
    w.Emit16(Reg(3));
    w.Emit8(snr::OP_PUSH);
    w.Emit8(2);
    w.Emit16(Reg(1));
    w.Emit16(9);
    w.Emit8(snr::OP_POP);
    w.Emit8(2);
    w.Emit16(Reg(4));
    w.Emit16(Reg(5));
    EmitExit(w);
    const Scripter::Regs regs = RunRegs(w);
    EXPECT_EQ(regs.values[1], -3);
    EXPECT_EQ(regs.values[3], -3);
    EXPECT_EQ(regs.values[4], 9);  // the most recently pushed comes first
    EXPECT_EQ(regs.values[5], -3);
    EXPECT_EQ(regs.depth, 0u);
}

TEST(ScripterControl, CallaFramesNestAndRetaRestores) {
    // main: CALLA outer(5, 6); r3 := 1; EXIT
    // outer: r1 := a0 - a1; CALLA inner(a1); r4 := a0; RETA
    // inner: r2 := a0 * 2; RETA
    SnrWriter w;
    w.Emit8(snr::OP_CALLA);
    const uint32_t outerRef = w.Here();
    w.Emit32(0);
    w.Emit8(2);
    w.Emit16(5);
    w.Emit16(6);
    // Execution resumes behind the last argument, so the offset is taken here, once the whole
    // CALLA is emitted.
    const uint32_t afterCall = w.Here();
    SetReg(w, 3, 1);
    EmitExit(w);
    const uint32_t outer = w.Here();
    w.Patch32(outerRef, outer);
    w.Emit8(snr::OP_CALC2);
    w.Emit8(snr::CALC2_SUB | 0x80);
    w.Emit16(Reg(1));
    // Arg(n) is resolved against the frame current when the instruction runs. Here that is 5 and
    // 6, so r1 becomes -1.
    w.Emit16(Arg(0));
    w.Emit16(Arg(1));
    w.Emit8(snr::OP_CALLA);
    const uint32_t innerRef = w.Here();
    w.Emit32(0);
    w.Emit8(1);
    // The argument is read in the caller's frame before the new frame takes over, so inner's a0 is
    // outer's a1, 6.
    w.Emit16(Arg(1));
    w.Emit8(snr::OP_CALC2);
    w.Emit8(snr::CALC2_MOV);
    w.Emit16(Reg(4));
    // Runs after inner has returned, so a0 must be 5 again. If RETA did not restore the frame, r4
    // would not end up as 5.
    w.Emit16(Arg(0));
    w.Emit8(snr::OP_RETA);
    w.Patch32(innerRef, w.Here());
    w.Emit8(snr::OP_CALC2);
    w.Emit8(snr::CALC2_MUL | 0x80);
    w.Emit16(Reg(2));
    w.Emit16(Arg(0));
    w.Emit16(2);
    w.Emit8(snr::OP_RETA);

    // Stop inside outer to look at the frame: run instruction by instruction.
    auto script = MakeScript(w);
    tool::snr::TraceListener listener;
    Scripter scripter(&listener, script.get(), 0, 0);
    // The argument is an instruction limit. Parse returns false when it stops at the limit before
    // the program has ended.
    ASSERT_TRUE(!scripter.Parse(1));  // the CALLA
    // The argument stack grows down from 256. Two arguments and one cell for their count take
    // three cells, which leaves the base at 253, with the count lowest and the arguments above it
    // in order.
    EXPECT_EQ(scripter.GetRegs().argBase, 253u);
    EXPECT_EQ(scripter.GetRegs().args[253], 2);
    EXPECT_EQ(scripter.GetRegs().args[254], 5);
    EXPECT_EQ(scripter.GetRegs().args[255], 6);
    EXPECT_EQ(scripter.GetRegs().GetArgValue(1), 6);
    EXPECT_EQ(scripter.GetRegs().stack[0], afterCall);
    EXPECT_EQ(scripter.GetRegs().pc, outer);
    // Without a limit Parse carries on from the current pc to the EXIT.
    scripter.Parse();
    const Scripter::Regs& regs = scripter.GetRegs();
    EXPECT_EQ(listener.GetLines(), std::vector<std::string>{"EXIT flag=false value=0"});
    EXPECT_EQ(regs.values[1], -1);
    EXPECT_EQ(regs.values[2], 12);
    EXPECT_EQ(regs.values[3], 1);
    EXPECT_EQ(regs.values[4], 5);
    // Both frames are released, so the base is back at the empty position.
    EXPECT_EQ(regs.argBase, 256u);
    EXPECT_EQ(regs.depth, 0u);
    EXPECT_FALSE(scripter.IsFaulted());
}

// The bounds are written as 5 then 1, and the result must lie within 1 to 5 with both ends
// included. Equal bounds leave a single possible result, 3.
TEST(ScripterControl, RandomStaysInRangeAndAdvancesOncePerInstruction) {
    SnrWriter w;
    w.Emit8(snr::OP_RANDOM);
    w.Emit16(Reg(1));
    w.Emit16(5);
    w.Emit16(1);
    w.Emit8(snr::OP_RANDOM);
    w.Emit16(Reg(2));
    w.Emit16(3);
    w.Emit16(3);
    EmitExit(w);
    auto script = MakeScript(w);
    std::set<int> seen;
    for (int seed = 0; seed < 400; ++seed) {
        tool::snr::TraceListener listener;
        // Spreads the seeds over the 16-bit range. The largest, 399 * 163 = 65037, still fits, so
        // no two runs start from the same seed.
        Scripter scripter(&listener, script.get(), 0, static_cast<unsigned short>(seed * 163));
        scripter.Parse();
        const Scripter::Regs& regs = scripter.GetRegs();
        ASSERT_GE(regs.values[1], 1);
        ASSERT_LE(regs.values[1], 5);
        seen.insert(regs.values[1]);
        EXPECT_EQ(regs.values[2], 3);
        // Three instructions ran, the seed advanced three times.
        uint32_t expected = static_cast<uint16_t>(seed * 163);
        // Unsigned arithmetic wraps at 32 bits, as the generator needs. The third step belongs to
        // the EXIT: the seed moves with each instruction that runs, not only with RANDOM.
        for (int i = 0; i < 3; ++i) expected = expected * 214013u + 2531011u;
        EXPECT_EQ(regs.seed, expected);
    }
    // Over 400 seeds each value from 1 to 5 has to turn up, so an excluded end of the range would
    // be noticed.
    EXPECT_EQ(seen.size(), 5u);
}

// Selector 9 reads the number given to AddBustup, indexed in the order the entries were added. An
// index outside the table, or selector 8 here, gives 0.
TEST(ScripterControl, TgetReadsBustupNumbers) {
    SnrWriter w;
    w.AddBustup("a", "a2", 7);
    w.AddBustup("b", "b2", -4);
    const int cases[][3] = {{9, 0, 7}, {9, 1, -4}, {9, 2, 0}, {9, -1, 0}, {8, 0, 0}};
    int r = 1;
    for (const auto& c : cases) {
        w.Emit8(snr::OP_TGET);
        w.Emit16(Reg(r++));
        w.Emit16(c[0]);
        w.Emit16(c[1]);
    }
    EmitExit(w);
    const Scripter::Regs regs = RunRegs(w);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(regs.values[1 + i], cases[i][2]) << "case " << i;
}

// If one of these bytes took operands, it would swallow the start of the MOV and r1 would not
// become 4. The trace also has to show that none of them reached the listener as a command.
TEST(ScripterControl, OpcodeWithoutHandlerIsAOneByteNop) {
    SnrWriter w;
    for (int op : {0x01, 0x3F, 0x53, 0x80, 0x84, 0x86, 0x8B, 0xA4, 0xAF, 0xB1, 0xCA, 0xFE}) w.Emit8(op);
    SetReg(w, 1, 4);
    EmitExit(w);
    std::vector<std::string> trace;
    EXPECT_EQ(RunRegs(w, &trace).values[1], 4);
    EXPECT_EQ(trace, std::vector<std::string>{"EXIT flag=false value=0"});
}

// Programs that step outside the file or the registers end with a log line and an EXIT.
struct FaultCase {
    const char* name;
    // A plain function pointer, so the builders below have to be lambdas without captures.
    void (*build)(SnrWriter&);
    const char* logged;
};

// Each program faults in a different way, but all must end alike: one log line that names the
// cause, the fault flag set and one EXIT to the listener. The log is matched by substring, so the
// rest of its wording may change.
TEST(ScripterFault, EndsTheScenarioCleanly) {
    const FaultCase cases[] = {
        {"jump past the end",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_JMP);
             w.Emit32(0x7FFFFFFF);
         },
         "pc outside"},
        {"operand cut by the end",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_CALC2);
             w.Emit8(0);
             w.Emit16(Reg(1));
             // Only the first byte of the two-byte operand is present before the code ends.
             w.Emit8(1);
         },
         "past the end"},
        {"global register past 2047",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_CALC2);
             w.Emit8(0);
             w.Emit16(Reg(3000));
             w.Emit16(1);
         },
         "register number"},
        {"reading a register past 2047",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_CALC2);
             w.Emit8(0);
             w.Emit16(Reg(1));
             w.Emit16(Reg(2048));
         },
         "register number"},
        {"destination is a constant",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_CALC2);
             w.Emit8(0);
             w.Emit16(5);
             w.Emit16(1);
         },
         "not a register"},
        {"argument without a frame",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_CALC2);
             w.Emit8(0);
             w.Emit16(Reg(1));
             w.Emit16(Arg(0));
         },
         "frame"},
        {"RET on an empty stack", [](SnrWriter& w) { w.Emit8(snr::OP_RET); }, "underflow"},
        {"RETA without a frame", [](SnrWriter& w) { w.Emit8(snr::OP_RETA); }, "frame"},
        {"POP on an empty stack",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_POP);
             w.Emit8(1);
             w.Emit16(Reg(1));
         },
         "underflow"},
        {"call stack overflow",
         [](SnrWriter& w) {
             // The call targets itself, so each round pushes a return offset and nothing pops one.
             const uint32_t self = w.Here();
             w.Emit8(snr::OP_CALL);
             w.Emit32(self);
         },
         "overflow"},
        {"argument stack overflow",
         [](SnrWriter& w) {
             const uint32_t self = w.Here();
             w.Emit8(snr::OP_CALLA);
             // The CALLA is 1 + 4 + 1 + 2 = 8 bytes long, so it calls the POP right behind it.
             // Each round leaves a count and one argument on the argument stack, two of its 256
             // cells.
             w.Emit32(self + 8);
             w.Emit8(1);
             w.Emit16(1);
             w.Emit8(snr::OP_POP);  // drop the return offset so only the argument stack fills
             w.Emit8(1);
             w.Emit16(Reg(1));
             w.Emit8(snr::OP_JMP);
             w.Emit32(self);
         },
         "argument stack overflow"},
        {"PUSH overflow",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_PUSH);
             // One value more than the 64 entries the stack holds.
             w.Emit8(65);
             for (int i = 0; i < 65; ++i) w.Emit16(i);
         },
         "overflow"},
        {"jump table past the end",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_JMPR);
             w.Emit16(0);
             // Index 0 would be in range, but 100 entries need 400 bytes of table and the code
             // ends here.
             w.Emit16(100);
         },
         "past the end"},
        {"SELECT with 13 items",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_SELECT);
             w.Emit16(0);
             w.Emit16(0);
             w.Emit16(Reg(1));
             w.Emit16(-1);
             w.EmitString("");
             // Byte length of the item text: 13 items of one letter and a zero make 26, and the
             // final zero makes 27.
             w.Emit8(27);
             for (int i = 0; i < 13; ++i) {
                 w.Emit8('a');
                 w.Emit8(0);
             }
             w.Emit8(0);
         },
         "12 items"},
        {"LAYERWAIT with 33 properties",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_LAYERWAIT);
             w.Emit16(0);
             w.Emit8(33);
             for (int i = 0; i < 33; ++i) w.Emit16(i);
         },
         "32 properties"},
        {"DEBUGOUT with 5 values",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_DEBUGOUT);
             w.EmitString("x");
             w.Emit8(5);
             for (int i = 0; i < 5; ++i) w.Emit16(i);
         },
         "4 values"},
        {"long string past the end",
         [](SnrWriter& w) {
             w.Emit8(snr::OP_LOGSET);
             // The word announces 500 bytes of text, of which one is there.
             w.Emit16(500);
             w.Emit8('a');
         },
         "past the end"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        SnrWriter w;
        c.build(w);
        auto script = MakeScript(w);
        // Cut the tables away so "past the end" means the end of the code.
        const std::vector<uint8_t> full = w.Build();
        const uint32_t codeEnd = w.Here();
        // The shortened length is what turns the missing operands, tables and text above into
        // reads past the end.
        Script cut(full.data(), codeEnd);
        test::LogCapture log;
        tool::snr::TraceListener listener;
        Scripter scripter(&listener, &cut, 0, 0);
        // The limit keeps the looping programs from hanging the test if their overflow went
        // undetected; Parse would then return false.
        ASSERT_TRUE(scripter.Parse(100000));
        EXPECT_TRUE(scripter.IsFaulted());
        EXPECT_EQ(listener.GetLines(), std::vector<std::string>{"EXIT flag=false value=0"});
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.logged), std::string::npos) << log.Lines()[0];
        const Scripter::Regs& regs = scripter.GetRegs();
        // The overflow must be caught before the stack moves, so both positions stay within their
        // limits after the fault.
        EXPECT_LE(regs.depth, 64u);
        EXPECT_LE(regs.argBase, 256u);
        // Parsing again ends the same way, without a second log line.
        const uint32_t pc = regs.pc;
        scripter.Parse();
        EXPECT_EQ(listener.GetLines().size(), 2u);
        // A faulted script stays where it stopped: each further Parse only reports another EXIT.
        EXPECT_EQ(scripter.GetRegs().pc, pc);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

// With no bytes at all even the first opcode fetch is outside the file, so this ends as a fault
// and not as a normal EXIT.
TEST(ScripterFault, EmptyScriptEndsAtOnce) {
    test::LogCapture log;
    Script script(nullptr, 0);
    tool::snr::TraceListener listener;
    Scripter scripter(&listener, &script, 0, 0);
    scripter.Parse();
    EXPECT_TRUE(listener.IsExited());
    EXPECT_TRUE(scripter.IsFaulted());
}

}  // namespace
}  // namespace rinto
