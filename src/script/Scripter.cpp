/*
 * Runs a scenario stored as a byte stream of one-byte opcodes and little-endian operands against
 * the registers, call stack and argument frames held in one Regs block. Parse repeats Step, which
 * fetches an opcode, dispatches it through HandlerTable and lets the handler pull its operands
 * from pc. Arithmetic and control-flow handlers return true and the loop goes on; story commands
 * decode a record, pass it to the listener and return false, so Parse must be called again to
 * continue. Failures inside a handler only set error_; Step then calls Fault, which rewinds to the
 * instruction and ends the run.
 */
#include "script/Scripter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "base/Bits.h"
#include "host/Log.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"

namespace rinto {

// Adding or resizing a field fails the build here until the sum is adjusted, and a block stored
// under the former layout no longer lines up with the new one.
static_assert(sizeof(Scripter::Regs) == 4 * 4 + 2 * 2048 + 4 + 4 * 64 + 4 + 2 * 256,
              "Regs is stored whole in snapshots; its layout must not gain padding");

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Float results are truncated toward zero; a NaN (asin of 2, say) gives 0 and an infinity
// the nearest 32-bit integer, so no conversion is undefined.
int32_t Truncate(float value) {
    if (std::isnan(value)) return 0;
    // As a float this literal rounds up to 2^31, which does not fit in int32_t, hence >= and not
    // >. The next float below it, 2147483520, converts normally.
    if (value >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Takes thousandths of a turn and returns radians. The remainder is taken while the value is still
// an integer, so whole turns drop out exactly: 1250 becomes 250, a quarter turn.
float Angle(int32_t s) {
    return static_cast<float>(s % 1000) * 0.001f * kTwoPi;
}

// 32-bit arithmetic wraps, as the machine's registers do; division by zero gives 0.
int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}
int32_t Add(int32_t a, int32_t b) {
    return Wrap(static_cast<int64_t>(a) + b);
}
int32_t Sub(int32_t a, int32_t b) {
    return Wrap(static_cast<int64_t>(a) - b);
}
int32_t Mul(int32_t a, int32_t b) {
    return Wrap(static_cast<int64_t>(a) * b);
}
// Dividing in 64 bits covers the smallest int32_t divided by -1: the quotient 2147483648 exists as
// an intermediate and Wrap brings it back to -2147483648.
int32_t Div(int32_t a, int32_t b) {
    return b == 0 ? 0 : Wrap(static_cast<int64_t>(a) / b);
}
// The result takes the sign of the dividend: -7 and 3 give -1, not 2.
int32_t Mod(int32_t a, int32_t b) {
    return b == 0 ? 0 : Wrap(static_cast<int64_t>(a) % b);
}
// Only the low byte of the count matters, so 256 shifts by 0 and -1 by 255. Counts of 32 and more
// need their own answer because the C++ shift is undefined there.
int32_t Shl(int32_t a, int32_t b) {
    const uint32_t n = static_cast<uint32_t>(b) & 255;
    return n >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}
// True has all bits set, so the bitwise operators also work on flags: ~-1 is 0 and ~0 is -1.
int32_t Flag(bool value) {
    return value ? -1 : 0;
}

// Works on 32-bit values; the caller narrows the result to 16 bits. Fractions are fixed point with
// 1000 for 1.0, and angles use 1000 for a full turn, so the sine of 250 is 1000. An unlisted
// operator gives 0.
int32_t Calc1(int op, int32_t s) {
    const float x = static_cast<float>(s) * 0.001f;
    switch (op) {
        case snr::CALC1_NOT:
            return ~s;
        case snr::CALC1_NEG:
            return Sub(0, s);
        case snr::CALC1_ABS:
            return s < 0 ? Sub(0, s) : s;
        case snr::CALC1_SIN:
            return Truncate(std::sin(Angle(s)) * 1000.0f);
        case snr::CALC1_COS:
            return Truncate(std::cos(Angle(s)) * 1000.0f);
        case snr::CALC1_TAN:
            return Truncate(std::tan(Angle(s)) * 1000.0f);
        case snr::CALC1_ASIN:
            // asin returns radians; multiplying by 1000 and dividing by a full turn gives the same
            // unit that Angle accepts. A source beyond -1000..1000 produces a NaN, which Truncate
            // turns into 0.
            return Truncate(std::asin(x) * 1000.0f / kTwoPi);
        case snr::CALC1_ACOS:
            return Truncate(std::acos(x) * 1000.0f / kTwoPi);
        case snr::CALC1_ATAN:
            return Truncate(std::atan(x) * 1000.0f / kTwoPi);
        case snr::CALC1_BITCOUNT:
            // Register values arrive sign-extended, so without the mask -1 would count as 32 set
            // bits rather than the 16 a register holds.
            return static_cast<int32_t>(BitCount(static_cast<uint32_t>(s) & 0xFFFF));
        case snr::CALC1_CTZ:
            return static_cast<int32_t>(TrailingZeroCount(static_cast<uint32_t>(s) & 0xFFFF));
        default:
            return 0;
    }
}

// CALC2_REF has no case here: CMD_CALC2 handles it before calling, because it needs the operand
// code itself and not the value behind it.
int32_t Calc2(int op, int32_t l, int32_t r) {
    switch (op) {
        case snr::CALC2_MOV:
            return r;
        case snr::CALC2_ADD:
            return Add(l, r);
        case snr::CALC2_SUB:
            return Sub(l, r);
        case snr::CALC2_MUL:
            return Mul(l, r);
        case snr::CALC2_DIV:
            return Div(l, r);
        case snr::CALC2_MOD:
            return Mod(l, r);
        case snr::CALC2_AND:
            return l & r;
        case snr::CALC2_OR:
            return l | r;
        case snr::CALC2_XOR:
            return l ^ r;
        case snr::CALC2_SHL:
            return Shl(l, r);
        case snr::CALC2_SHR: {
            const uint32_t n = static_cast<uint32_t>(r) & 255;
            // Counts of 32 and more leave nothing but copies of the sign, so -5 gives -1 and 5
            // gives 0.
            return n >= 32 ? (l < 0 ? -1 : 0) : (l >> n);
        }
        case snr::CALC2_FMUL:
            // Fixed-point product: 1500 times 2000 is 3000000, and dividing by 1000 leaves 3000,
            // that is 1.5 * 2.0 = 3.0. The product wraps at 32 bits before the division.
            return Div(Mul(l, r), 1000);
        case snr::CALC2_FDIV:
            // Scaling the dividend first keeps the fraction: 1500 by 2000 becomes 1500000 / 2000 =
            // 750. A zero divisor gives 0 through Div.
            return Div(Mul(l, 1000), r);
        case snr::CALC2_ATAN2:
            return Truncate(std::atan2(static_cast<float>(l) * 0.001f, static_cast<float>(r) * 0.001f) *
                            1000.0f / kTwoPi);
        case snr::CALC2_SETBIT:
            // Read as unsigned 16-bit, a negative bit number becomes large (-1 is 65535) and
            // leaves the value unchanged, as does any number above 15.
            return static_cast<uint16_t>(r) <= 15 ? (l | (1 << static_cast<uint16_t>(r))) : l;
        case snr::CALC2_CLEARBIT:
            return static_cast<uint16_t>(r) <= 15 ? (l & ~(1 << static_cast<uint16_t>(r))) : l;
        default:
            return 0;
    }
}

// An unknown condition tests false, which CMD_BRANCH turns into a jump that is always taken when
// COND_INVERT is set.
bool BranchTest(int cond, int32_t a, int32_t b) {
    switch (cond) {
        case snr::COND_EQ:
            return a == b;
        case snr::COND_NE:
            return a != b;
        case snr::COND_GE:
            return a >= b;
        case snr::COND_GT:
            return a > b;
        case snr::COND_LE:
            return a <= b;
        case snr::COND_LT:
            return a < b;
        case snr::COND_AND:
            return (a & b) != 0;
        case snr::COND_BIT: {
            const uint32_t bit = static_cast<uint32_t>(b) & 255;
            // Bit numbers 32 to 255 read as clear; the range test has to come first because a
            // shift that wide is undefined.
            return bit < 32 && ((static_cast<uint32_t>(a) >> bit) & 1) != 0;
        }
        default:
            return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Regs

void Scripter::Regs::Clear() {
    std::memset(this, 0, sizeof(*this));
    // Argument frames are laid from the top of args downward, so kArgs means that no frame is
    // open. Left at 0, argBase would leave no room for a single frame.
    argBase = kArgs;
}

// Takes a plain register index, not an operand code as Scripter::GetValue does, and answers 0 out
// of range instead of stopping the script.
int Scripter::Regs::GetValue(int r) const {
    return r >= 0 && r < kValues ? values[r] : 0;
}

void Scripter::Regs::SetValue(int r, short value) {
    if (r >= 0 && r < kValues) values[r] = value;
}

bool Scripter::Regs::PushStack(uint32_t value) {
    if (depth >= kStack) return false;
    stack[depth++] = value;
    return true;
}

// An empty stack and a stored 0 give the same answer. The test against kStack matters for
// registers filled from outside, since pushing never takes depth beyond it.
uint32_t Scripter::Regs::PopStack() {
    if (depth == 0 || depth > kStack) return 0;
    return stack[--depth];
}

// args[argBase] holds the frame's argument count, so argument k sits one slot above that. The sum
// is made in 64 bits so that a large k cannot overflow; with no frame open the slot lies beyond
// kArgs and the result is 0.
int Scripter::Regs::GetArgValue(int k) const {
    const int64_t slot = static_cast<int64_t>(argBase) + 1 + k;
    return k >= 0 && slot < kArgs ? args[slot] : 0;
}

void Scripter::Regs::SetArgValue(int k, short value) {
    const int64_t slot = static_cast<int64_t>(argBase) + 1 + k;
    if (k >= 0 && slot < kArgs) args[slot] = value;
}

// ---------------------------------------------------------------------------------------
// Construction and the instruction loop

Scripter::Scripter(Listener* listener, const Script* script, short r0, unsigned short seed)
    : script_(script), listener_(listener) {
    regs_.Clear();
    // Has to follow Clear, which zeroes every register.
    regs_.values[0] = r0;
    if (script_) {
        code_ = script_->GetData();
        size_ = script_->GetSize();
        regs_.pc = regs_.linePc = script_->GetEntryPoint();
    }
    regs_.seed = regs_.lineSeed = seed;
}

// Resumes from a copy of the registers. pc and the return addresses are offsets into the script
// data, so the script must have the same data the copy was made with. Nothing is checked here: pc
// is tested by the next Step, and depth when the stack is next used.
Scripter::Scripter(Listener* listener, const Script* script, const Regs& regs)
    : regs_(regs), script_(script), listener_(listener) {
    if (script_) {
        code_ = script_->GetData();
        size_ = script_->GetSize();
    }
}

// Stops after a story command or a fault. After a story command pc already stands behind its
// operands, so the next call carries on with the following instruction.
void Scripter::Parse() {
    while (Step()) {
    }
}

// Returns true if the script stopped by itself within the budget, false if the budget ran out. In
// the second case the registers stand between two instructions and another call continues from
// there. A budget of 0 runs nothing and returns false.
bool Scripter::Parse(uint64_t maxInstructions) {
    for (uint64_t i = 0; i < maxInstructions; ++i) {
        if (!Step()) return true;
    }
    return false;
}

inline bool Scripter::Step() {
    // Both copies are taken before anything moves, because Fault restores pc and seed from them.
    regs_.linePc = regs_.pc;
    regs_.lineSeed = regs_.seed;
    // The generator advances on every instruction, not just on CMD_RANDOM, so a draw depends on
    // how many instructions ran before it.
    regs_.seed = regs_.seed * 214013u + 2531011u;
    ++instructions_;
    // Jump handlers do not test their targets. A bad one is caught here on the following Step, so
    // the offset logged is the target and not that of the jump.
    if (regs_.pc >= size_) return Fault("pc outside the file");
    const uint8_t opcode = code_[regs_.pc++];
    const bool next = (this->*HandlerTable()[opcode])();
    // Handlers often return true after a failed read, so error_ is tested before their return
    // value counts.
    if (error_) return Fault(nullptr);
    return next;
}

// Reports the fault once, then ends the run like the scenario's own EXIT. pc and seed go back
// to the start of the instruction, so a copy of Regs taken now faults the same way.
bool Scripter::Fault(const char* what) {
    const char* reason = what ? what : errorWhat_;
    regs_.pc = regs_.linePc;
    regs_.seed = regs_.lineSeed;
    // Clearing the flag lets Error record a fresh reason if the instruction is run again.
    error_ = false;
    if (!faulted_) {
        host::Log("script : %s at 0x%x, scenario stopped\n", reason ? reason : "bad instruction",
                  regs_.linePc);
        faulted_ = true;
    }
    // Unlike the log line, this is sent on every fault: pc stays on the failing instruction, so
    // another Parse fails there again.
    if (listener_) listener_->OnEXIT(this, ArgsEXIT{false, 0});
    return false;
}

// Keeps the first reason, as one short read can cause further errors in the same instruction. Just
// the pointer is stored, so the text must live until Fault prints it: a literal or errorText_, not
// a local buffer.
void Scripter::Error(const char* what) {
    if (!error_) errorWhat_ = what;
    error_ = true;
}

// ---------------------------------------------------------------------------------------
// Operand readers

int Scripter::GetInt8() {
    if (regs_.pc >= size_) {
        Error("operand past the end of the file");
        return 0;
    }
    // Sign-extended, which is why callers that want 0 to 255 mask the result with 0xFF.
    return static_cast<int8_t>(code_[regs_.pc++]);
}

int Scripter::GetInt16() {
    // The sum is widened so that a pc near the top of its range cannot wrap past the test. On
    // failure pc moves to the end, so later reads in the same instruction fail too instead of
    // decoding a leftover byte.
    if (static_cast<uint64_t>(regs_.pc) + 2 > size_) {
        Error("operand past the end of the file");
        regs_.pc = size_;
        return 0;
    }
    const uint8_t* p = code_ + regs_.pc;
    regs_.pc += 2;
    // Low byte first, then sign-extended: the bytes FE FF give -2.
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

int Scripter::GetInt32() {
    if (static_cast<uint64_t>(regs_.pc) + 4 > size_) {
        Error("operand past the end of the file");
        regs_.pc = size_;
        return 0;
    }
    const uint8_t* p = code_ + regs_.pc;
    regs_.pc += 4;
    // Each byte is made unsigned before shifting, since a high byte of 128 or more would otherwise
    // run into the sign bit of int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

namespace {
const char kNoString[] = "";
}

// Reads a length byte and steps over that many bytes. The result points into the script data and
// is not a copy, so it is valid only as long as that data. A zero length returns kNoString, as no
// byte at pc belongs to the text.
const char* Scripter::GetStringPtr() {
    const uint32_t length = static_cast<uint8_t>(GetInt8());
    if (error_ || static_cast<uint64_t>(regs_.pc) + length > size_) {
        Error("string past the end of the file");
        regs_.pc = size_;
        return kNoString;
    }
    const char* text = length == 0 ? kNoString : reinterpret_cast<const char*>(code_ + regs_.pc);
    regs_.pc += length;
    return text;
}

// Works like GetStringPtr but with a 16-bit length, allowing 65535 bytes instead of 255.
const char* Scripter::GetMessagePtr() {
    const uint32_t length = static_cast<uint16_t>(GetInt16());
    if (error_ || static_cast<uint64_t>(regs_.pc) + length > size_) {
        Error("string past the end of the file");
        regs_.pc = size_;
        return kNoString;
    }
    const char* text = length == 0 ? kNoString : reinterpret_cast<const char*>(code_ + regs_.pc);
    regs_.pc += length;
    return text;
}

// Codes from kMinConstant up are constants standing for themselves. Lower ones plus kRegisterBias
// give a register number: below kArgRegisterBase it selects an entry of values, from there on an
// argument of the current frame.
int Scripter::GetValue(short v) {
    if (v >= snr::kMinConstant) return v;
    const int r = v + snr::kRegisterBias;
    if (r < snr::kArgRegisterBase) {
        if (r < Regs::kValues) return regs_.values[r];
        Error("register number out of range");
        return 0;
    }
    const uint32_t slot = regs_.argBase + 1 + static_cast<uint32_t>(r - snr::kArgRegisterBase);
    // With no frame open argBase equals kArgs, so the slot falls outside and the access becomes an
    // error.
    if (slot < Regs::kArgs) return regs_.args[slot];
    Error("argument outside the current frame");
    return 0;
}

// Decodes the code as GetValue does, but refuses constants. Nothing is written when the
// destination is bad.
void Scripter::SetValue(short v, short value) {
    if (v >= snr::kMinConstant) {
        Error("destination is not a register");
        return;
    }
    const int r = v + snr::kRegisterBias;
    if (r < snr::kArgRegisterBase) {
        if (r < Regs::kValues) {
            regs_.values[r] = value;
            return;
        }
        Error("register number out of range");
        return;
    }
    const uint32_t slot = regs_.argBase + 1 + static_cast<uint32_t>(r - snr::kArgRegisterBase);
    if (slot < Regs::kArgs) {
        regs_.args[slot] = value;
        return;
    }
    Error("argument outside the current frame");
}

// A mask byte says which of the eight values follow, lowest bit first; absent ones take no bytes
// and read as 0. Mask 0x05 is followed by two operands, which go to params[0] and params[2].
void Scripter::GetParams(int (&params)[8]) {
    const int present = GetInt8() & 0xFF;
    for (int i = 0; i < 8; ++i) params[i] = (present >> i) & 1 ? GetValue(static_cast<short>(GetInt16())) : 0;
}

// Return addresses and the values of CMD_PUSH share this stack, so a routine must pop what it
// pushed before it returns, or the return takes a value for an address.
bool Scripter::Push(uint32_t value) {
    if (regs_.depth >= Regs::kStack) {
        Error("call stack overflow");
        return false;
    }
    regs_.stack[regs_.depth++] = value;
    return true;
}

bool Scripter::Pop(uint32_t& value) {
    if (regs_.depth == 0 || regs_.depth > Regs::kStack) {
        Error("call stack underflow");
        value = 0;
        return false;
    }
    value = regs_.stack[--regs_.depth];
    return true;
}

// ---------------------------------------------------------------------------------------
// Arithmetic and control flow

bool Scripter::CMD_NOP() {
    return true;
}

// Bit 0x80 of the operator says that a separate source operand follows; without it the destination
// is also the source. The result is cut to 16 bits: the absolute value of -32768 is 32768, which
// is stored as -32768 again.
bool Scripter::CMD_CALC1() {
    const int op = GetInt8() & 0xFF;
    const short dest = static_cast<short>(GetInt16());
    const int32_t source = op & 0x80 ? GetValue(static_cast<short>(GetInt16())) : GetValue(dest);
    SetValue(dest, static_cast<short>(Calc1(op & 0x7F, source)));
    return true;
}

// With bit 0x80 set there are three operands, dest = b op c; without it two, dest = dest op b. The
// operands must be read in file order, so the left value is fetched before the third operand.
bool Scripter::CMD_CALC2() {
    const int op = GetInt8() & 0xFF;
    const short dest = static_cast<short>(GetInt16());
    const short b = static_cast<short>(GetInt16());
    int32_t result;
    if ((op & 0x7F) == snr::CALC2_REF) {
        // Loads the operand as written: a register reference stays a reference code.
        if (op & 0x80) GetInt16();
        result = b;
    } else if (op & 0x80) {
        const int32_t l = GetValue(b);
        const int32_t r = GetValue(static_cast<short>(GetInt16()));
        result = Calc2(op & 0x7F, l, r);
    } else {
        result = Calc2(op, GetValue(dest), GetValue(b));
    }
    SetValue(dest, static_cast<short>(result));
    return true;
}

// Evaluates a postfix expression in 32 bits and narrows only the final result, so intermediates
// may exceed the register range: 300 * 300 / 100 gives 900, although 90000 does not fit in a
// register.
bool Scripter::CMD_RPNCALC() {
    const short dest = static_cast<short>(GetInt16());
    int32_t stack[snr::kRpnStack];
    int depth = 0;
    // An empty stack reads as 0, so a short expression never reads outside it.
    auto pop = [&]() -> int32_t { return depth > 0 ? stack[--depth] : 0; };
    for (;;) {
        const int op = GetInt8() & 0xFF;
        // Past the end GetInt8 keeps returning 0, which never reaches RPN_END, so without the
        // error_ test the loop would not finish.
        if (error_ || op >= snr::RPN_END) break;
        if (op == snr::RPN_PUSH) {
            const int32_t value = GetValue(static_cast<short>(GetInt16()));
            if (depth == snr::kRpnStack) {
                Error("expression stack overflow");
                break;
            }
            stack[depth++] = value;
            continue;
        }
        // Codes from 30 up to RPN_END are skipped and leave the stack untouched.
        if (op >= 30) continue;
        int32_t result = 0;
        if (op == snr::RPN_SELECT) {
            const int32_t c = pop();
            const int32_t y = pop();
            const int32_t x = pop();
            // The operands were pushed as x, y, c: the condition comes off first, and a nonzero
            // one picks y.
            result = c != 0 ? y : x;
        } else if (op == snr::RPN_NEG || op == snr::RPN_NOT || op == snr::RPN_ABS || op == snr::RPN_LNOT ||
                   op == snr::RPN_BOOL || op >= snr::RPN_SIN) {
            const int32_t b = pop();
            switch (op) {
                case snr::RPN_NEG:
                    result = Sub(0, b);
                    break;
                case snr::RPN_NOT:
                    result = ~b;
                    break;
                case snr::RPN_ABS:
                    result = b < 0 ? Sub(0, b) : b;
                    break;
                case snr::RPN_LNOT:
                    result = Flag(b == 0);
                    break;
                case snr::RPN_BOOL:
                    result = Flag(b != 0);
                    break;
                case snr::RPN_SIN:
                    result = Truncate(std::sin(Angle(b)) * 1000.0f);
                    break;
                case snr::RPN_COS:
                    result = Truncate(std::cos(Angle(b)) * 1000.0f);
                    break;
                default:
                    result = Truncate(std::tan(Angle(b)) * 1000.0f);
                    break;
            }
        } else {
            // The right operand was pushed last and so comes off first; swapping these two lines
            // would reverse subtraction, division, shifts and comparisons. With a single entry a
            // is 0, so RPN_SUB yields -b.
            const int32_t b = pop();
            const int32_t a = pop();
            switch (op) {
                case snr::RPN_ADD:
                    result = Add(a, b);
                    break;
                case snr::RPN_SUB:
                    result = Sub(a, b);
                    break;
                case snr::RPN_MUL:
                    result = Mul(a, b);
                    break;
                case snr::RPN_DIV:
                    result = Div(a, b);
                    break;
                case snr::RPN_MOD:
                    result = Mod(a, b);
                    break;
                case snr::RPN_SHL:
                    result = Shl(a, b);
                    break;
                case snr::RPN_SHR: {
                    const uint32_t n = static_cast<uint32_t>(b) & 255;
                    // Clamping to 31 keeps the shift defined and fills with the sign, matching
                    // CALC2_SHR.
                    result = a >> (n < 31 ? n : 31);
                    break;
                }
                case snr::RPN_AND:
                    result = a & b;
                    break;
                case snr::RPN_OR:
                    result = a | b;
                    break;
                case snr::RPN_XOR:
                    result = a ^ b;
                    break;
                case snr::RPN_EQ:
                    result = Flag(a == b);
                    break;
                case snr::RPN_NE:
                    result = Flag(a != b);
                    break;
                case snr::RPN_GE:
                    result = Flag(a >= b);
                    break;
                case snr::RPN_GT:
                    result = Flag(a > b);
                    break;
                case snr::RPN_LE:
                    result = Flag(a <= b);
                    break;
                case snr::RPN_LT:
                    result = Flag(a < b);
                    break;
                case snr::RPN_LAND:
                    result = Flag(a != 0 && b != 0);
                    break;
                case snr::RPN_LOR:
                    result = Flag(a != 0 || b != 0);
                    break;
                case snr::RPN_FMUL:
                    result = Div(Mul(a, b), 1000);
                    break;
                default:
                    result = Div(Mul(a, 1000), b);
                    break;  // RPN_FDIV
            }
        }
        // Needs no overflow test: an operator pops at least one entry if there is one, so only
        // RPN_PUSH can outgrow the array.
        stack[depth++] = result;
    }
    SetValue(dest, static_cast<short>(depth > 0 ? stack[depth - 1] : 0));
    return true;
}

// The value is read once before the destinations, so a destination that is also the source does
// not change what the others receive.
bool Scripter::CMD_FILLA() {
    const short value = static_cast<short>(GetValue(static_cast<short>(GetInt16())));
    const int count = static_cast<uint16_t>(GetInt16());
    for (int i = 0; i < count && !error_; ++i) SetValue(static_cast<short>(GetInt16()), value);
    return true;
}

// Picks one entry of an inline list by index; an index outside the list gives 0. The whole list is
// tested and stepped over first, so pc ends behind it whichever entry is used.
bool Scripter::CMD_LDA() {
    const short dest = static_cast<short>(GetInt16());
    const int index = GetValue(static_cast<short>(GetInt16()));
    const int count = static_cast<uint16_t>(GetInt16());
    if (static_cast<uint64_t>(regs_.pc) + 2 * count > size_) {
        Error("list past the end of the file");
        return true;
    }
    const uint32_t list = regs_.pc;
    regs_.pc += 2 * count;
    int value = 0;
    if (index >= 0 && index < count) {
        const uint8_t* p = code_ + list + 2 * index;
        // Only the chosen entry is decoded, so an invalid register code elsewhere in the list goes
        // unnoticed.
        value = GetValue(static_cast<short>(p[0] | (p[1] << 8)));
    }
    SetValue(dest, static_cast<short>(value));
    return true;
}

// The counterpart of CMD_LDA: the indexed entry names the register to write. An index outside the
// list writes nothing and is not an error.
bool Scripter::CMD_STA() {
    const short value = static_cast<short>(GetValue(static_cast<short>(GetInt16())));
    const int index = GetValue(static_cast<short>(GetInt16()));
    const int count = static_cast<uint16_t>(GetInt16());
    if (static_cast<uint64_t>(regs_.pc) + 2 * count > size_) {
        Error("list past the end of the file");
        return true;
    }
    const uint32_t list = regs_.pc;
    regs_.pc += 2 * count;
    if (index >= 0 && index < count) {
        const uint8_t* p = code_ + list + 2 * index;
        SetValue(static_cast<short>(p[0] | (p[1] << 8)), value);
    }
    return true;
}

bool Scripter::CMD_BRANCH() {
    const int cond = GetInt8() & 0xFF;
    const int32_t a = GetValue(static_cast<short>(GetInt16()));
    const int32_t b = GetValue(static_cast<short>(GetInt16()));
    const uint32_t target = static_cast<uint32_t>(GetInt32());
    // Comparing with the invert bit flips the test: COND_EQ with COND_INVERT on 3 and 3 is true !=
    // true, so there is no jump. Targets are offsets from the start of the data, not relative to
    // pc.
    if (BranchTest(cond & 0x7F, a, b) != ((cond & snr::COND_INVERT) != 0)) regs_.pc = target;
    return true;
}

bool Scripter::CMD_JMP() {
    const uint32_t target = static_cast<uint32_t>(GetInt32());
    if (!error_) regs_.pc = target;
    return true;
}

// The target is read before the push, so the saved pc already points behind the operand, where
// CMD_RET resumes.
bool Scripter::CMD_CALL() {
    const uint32_t target = static_cast<uint32_t>(GetInt32());
    if (!error_ && Push(regs_.pc)) regs_.pc = target;
    return true;
}

bool Scripter::CMD_RET() {
    uint32_t target;
    if (Pop(target)) regs_.pc = target;
    return true;
}

// An index outside the table is not an error: execution goes on behind the table, like the default
// of a switch.
bool Scripter::CMD_JMPR() {
    const int index = GetValue(static_cast<short>(GetInt16()));
    const int count = static_cast<uint16_t>(GetInt16());
    if (static_cast<uint64_t>(regs_.pc) + 4 * count > size_) {
        Error("jump table past the end of the file");
        return true;
    }
    if (index >= 0 && index < count) {
        regs_.pc += 4 * index;
        regs_.pc = static_cast<uint32_t>(GetInt32());
    } else {
        regs_.pc += 4 * count;
    }
    return true;
}

// Works like CMD_JMPR but saves the offset behind the table, so the return does not run into the
// entries as if they were code. Nothing is pushed when the index is out of range.
bool Scripter::CMD_CALLR() {
    const int index = GetValue(static_cast<short>(GetInt16()));
    const int count = static_cast<uint16_t>(GetInt16());
    if (static_cast<uint64_t>(regs_.pc) + 4 * count > size_) {
        Error("jump table past the end of the file");
        return true;
    }
    const uint32_t table = regs_.pc;
    const uint32_t after = table + 4 * count;
    regs_.pc = after;
    if (index >= 0 && index < count && !error_ && Push(after)) {
        regs_.pc = table + 4 * index;
        regs_.pc = static_cast<uint32_t>(GetInt32());
    }
    return true;
}

// Draws from the inclusive range between a and b, given in either order. The seed is not advanced
// here, as Step has already done so.
bool Scripter::CMD_RANDOM() {
    const short dest = static_cast<short>(GetInt16());
    const int32_t a = GetValue(static_cast<short>(GetInt16()));
    const int32_t b = GetValue(static_cast<short>(GetInt16()));
    int32_t result = a;
    if (a != b) {
        const int32_t lo = a < b ? a : b;
        const int32_t hi = a < b ? b : a;
        const uint32_t span = static_cast<uint32_t>(hi - lo + 1);
        // Scales a 16-bit draw to the span: for 1 to 6 the span is 6, a draw of 32768 gives 3 and
        // so 4, and the largest, 65535, gives 5 and so 6. Operands are 16-bit, so the span is at
        // most 65536 and the product fits in 32 bits.
        result = lo + static_cast<int32_t>((((regs_.seed >> 8) & 0xFFFF) * span) >> 16);
        ++randomDraws_;
    }
    SetValue(dest, static_cast<short>(result));
    return true;
}

bool Scripter::CMD_PUSH() {
    const int count = GetInt8() & 0xFF;
    for (int i = 0; i < count && !error_; ++i) {
        const int32_t value = GetValue(static_cast<short>(GetInt16()));
        if (!error_) Push(static_cast<uint32_t>(value));
    }
    return true;
}

// The first destination takes the top of the stack, so registers saved by CMD_PUSH as a, b are
// restored by listing b, a. Just the low 16 bits of each entry are kept.
bool Scripter::CMD_POP() {
    const int count = GetInt8() & 0xFF;
    for (int i = 0; i < count && !error_; ++i) {
        const short dest = static_cast<short>(GetInt16());
        uint32_t value;
        if (!error_ && Pop(value)) SetValue(dest, static_cast<short>(value));
    }
    return true;
}

// Opens a frame below the current one: the count, then the arguments. From argBase 256 with two
// arguments the frame starts at 253, holding the count there and the arguments at 254 and 255.
bool Scripter::CMD_CALLA() {
    const uint32_t target = static_cast<uint32_t>(GetInt32());
    const uint32_t count = static_cast<uint32_t>(GetInt8() & 0xFF);
    if (error_) return true;
    if (regs_.argBase > Regs::kArgs || regs_.argBase < count + 1) {
        Error("argument stack overflow");
        return true;
    }
    // Tested before the frame is built, so the Push further down cannot fail with argBase already
    // moved.
    if (regs_.depth >= Regs::kStack) {
        Error("call stack overflow");
        return true;
    }
    const uint32_t frame = regs_.argBase - count - 1;
    // argBase still names the caller's frame here, so the caller's own arguments can be passed on.
    // The new slots lie below that frame and do not overwrite it.
    for (uint32_t k = 0; k < count && !error_; ++k) {
        regs_.args[frame + 1 + k] = static_cast<int16_t>(GetValue(static_cast<short>(GetInt16())));
    }
    if (error_) return true;
    regs_.args[frame] = static_cast<int16_t>(count);
    regs_.argBase = frame;
    Push(regs_.pc);
    regs_.pc = target;
    return true;
}

// Closes the frame by skipping its count and arguments: 253 + 2 + 1 is 256 again. The return
// address is popped first, and if that fails the frame stays open.
bool Scripter::CMD_RETA() {
    if (regs_.argBase >= Regs::kArgs) {
        Error("return from a frame that does not exist");
        return true;
    }
    const int count = regs_.args[regs_.argBase];
    if (count < 0 || regs_.argBase + static_cast<uint32_t>(count) + 1 > Regs::kArgs) {
        Error("argument frame out of range");
        return true;
    }
    uint32_t target;
    if (!Pop(target)) return true;
    regs_.pc = target;
    regs_.argBase += static_cast<uint32_t>(count) + 1;
    return true;
}

// Yields the zero-based position of the first match, or -1. Reading continues after a match
// because pc has to end behind the whole list.
bool Scripter::CMD_FIND() {
    const short dest = static_cast<short>(GetInt16());
    const int32_t x = GetValue(static_cast<short>(GetInt16()));
    const int count = GetInt8() & 0xFF;
    int found = -1;
    for (int i = 0; i < count && !error_; ++i) {
        const int32_t value = GetValue(static_cast<short>(GetInt16()));
        if (found < 0 && value == x) found = i;
    }
    SetValue(dest, static_cast<short>(found));
    return true;
}

// An unknown table, or an index for which the script has no entry, gives 0 and is not an error.
bool Scripter::CMD_TGET() {
    const short dest = static_cast<short>(GetInt16());
    const int table = GetValue(static_cast<short>(GetInt16()));
    const int index = GetValue(static_cast<short>(GetInt16()));
    int value = 0;
    if (table == snr::kTableBustupNumber && script_) {
        if (const BustupInfo* info = script_->GetBustupInfo(index)) value = info->number;
    }
    SetValue(dest, static_cast<short>(value));
    return true;
}

// ---------------------------------------------------------------------------------------
// Story commands: read every field in table order, then hand the record over and stop.

template <snr::StoryFieldKind Kind, typename Field, typename Args>
void Scripter::ReadField(Field& field, Args& args, const char* command, const char* name) {
    using namespace snr;
    if constexpr (Kind == FIELD_VALUE) {
        field = GetValue(static_cast<short>(GetInt16()));
    } else if constexpr (Kind == FIELD_REG) {
        field = GetValueIndex(static_cast<short>(GetInt16()));
    } else if constexpr (Kind == FIELD_BYTE) {
        field = GetInt8() & 0xFF;
    } else if constexpr (Kind == FIELD_FLAG) {
        field = GetInt8() != 0;
    } else if constexpr (Kind == FIELD_ID) {
        // Stored one higher than the id, so a stored 0 becomes -1.
        field = static_cast<uint16_t>(GetInt16()) - 1;
    } else if constexpr (Kind == FIELD_STRING) {
        field = GetStringPtr();
    } else if constexpr (Kind == FIELD_MESSAGE) {
        field = GetMessagePtr();
    } else if constexpr (Kind == FIELD_PARAMS) {
        GetParams(field);
    } else if constexpr (Kind == FIELD_LIST) {
        ReadList(field, static_cast<int>(std::size(field)), args.count, command, name);
    } else if constexpr (Kind == FIELD_ITEMS) {
        ReadItems(field, static_cast<int>(std::size(field)), args.count, command);
    } else if constexpr (Kind == FIELD_WORDFLAG) {
        word_ = static_cast<uint32_t>(GetInt32());
        // The word carries two fields: any bit in the top byte sets the flag, and the lower 24
        // bits are left in word_ for FIELD_WORDID. 0x01000005 gives true here and 4 there.
        field = word_ > 0xFFFFFF;
    } else if constexpr (Kind == FIELD_WORDID) {
        // Reads no bytes, so a FIELD_WORDFLAG must come before it in the same command, or word_
        // holds an older value.
        field = static_cast<int>(word_ & 0xFFFFFF) - 1;
    }
    // FIELD_COUNT has no bytes: the list after it fills it in.
    static_cast<void>(args);
    static_cast<void>(command);
    static_cast<void>(name);
}

// Too many entries stop the script before any are stored, so values is never written past its
// capacity. The message is built in a member because Error keeps only the pointer.
void Scripter::ReadList(int* values, int capacity, int& count, const char* command, const char* name) {
    count = GetInt8() & 0xFF;
    if (count > capacity) {
        std::snprintf(errorText_, sizeof errorText_, "%s with more than %d %s", command, capacity, name);
        Error(errorText_);
        count = 0;
        return;
    }
    for (int i = 0; i < count; ++i) values[i] = GetValue(static_cast<short>(GetInt16()));
}

// NUL-terminated texts ended by an empty one, all inside the operand.
void Scripter::ReadItems(const char** items, int capacity, int& count, const char* command) {
    const uint32_t length = static_cast<uint8_t>(GetInt8());
    if (error_ || static_cast<uint64_t>(regs_.pc) + length > size_) {
        Error("string past the end of the file");
        return;
    }
    const char* item = reinterpret_cast<const char*>(code_ + regs_.pc);
    const char* end = item + length;
    regs_.pc += length;
    // The bytes a b 0 c 0 0 give two items, "ab" and "c"; the empty text ends the list and
    // whatever follows it is ignored. count starts at 0 because the decoder value-initialises its
    // record.
    while (item < end && *item != '\0') {
        if (count == capacity) {
            std::snprintf(errorText_, sizeof errorText_, "%s with more than %d items", command, capacity);
            Error(errorText_);
            return;
        }
        items[count++] = item;
        const void* nul = std::memchr(item, 0, static_cast<size_t>(end - item));
        item = nul ? static_cast<const char*>(nul) + 1 : end;
    }
}

// `command` names the command in fault reasons.
#define RINTO_READ_FIELD(KIND, name, extra, use) \
    ReadField<snr::FIELD_##KIND>(args.name, args, command, #name);
// Generates one handler per story command. The field readers expand in table order, which has to
// match the byte order in the script. After a failed read the listener gets no half-filled record,
// and Step reports the fault; otherwise returning false hands control back to the caller of Parse.
#define RINTO_DEFINE_DECODER(NAME, opcode, fields)          \
    bool Scripter::CMD_##NAME() {                           \
        [[maybe_unused]] const char* const command = #NAME; \
        Args##NAME args{};                                  \
        fields if (error_) return false;                    \
        if (listener_) listener_->On##NAME(this, args);     \
        return false;                                       \
    }
RINTO_STORY_COMMANDS(RINTO_DEFINE_DECODER, RINTO_READ_FIELD)
#undef RINTO_DEFINE_DECODER
#undef RINTO_READ_FIELD

// ---------------------------------------------------------------------------------------
// Dispatch

const Scripter::Handler* Scripter::HandlerTable() {
    // Built at compile time with one entry for each value of a byte, so Step can index it with any
    // opcode without a range test.
    static constexpr std::array<Handler, 256> kTable = [] {
        std::array<Handler, 256> table{};
        // An opcode not assigned below acts as a one-byte no-op. A new arithmetic or control-flow
        // handler must be entered by hand, or its operand bytes would be run as opcodes.
        for (Handler& handler : table) handler = &Scripter::CMD_NOP;
        table[snr::OP_CALC1] = &Scripter::CMD_CALC1;
        table[snr::OP_CALC2] = &Scripter::CMD_CALC2;
        table[snr::OP_RPNCALC] = &Scripter::CMD_RPNCALC;
        table[snr::OP_FILLA] = &Scripter::CMD_FILLA;
        table[snr::OP_LDA] = &Scripter::CMD_LDA;
        table[snr::OP_STA] = &Scripter::CMD_STA;
        table[snr::OP_BRANCH] = &Scripter::CMD_BRANCH;
        table[snr::OP_JMP] = &Scripter::CMD_JMP;
        table[snr::OP_CALL] = &Scripter::CMD_CALL;
        table[snr::OP_RET] = &Scripter::CMD_RET;
        table[snr::OP_JMPR] = &Scripter::CMD_JMPR;
        table[snr::OP_CALLR] = &Scripter::CMD_CALLR;
        table[snr::OP_RANDOM] = &Scripter::CMD_RANDOM;
        table[snr::OP_PUSH] = &Scripter::CMD_PUSH;
        table[snr::OP_POP] = &Scripter::CMD_POP;
        table[snr::OP_CALLA] = &Scripter::CMD_CALLA;
        table[snr::OP_RETA] = &Scripter::CMD_RETA;
        table[snr::OP_FIND] = &Scripter::CMD_FIND;
        table[snr::OP_TGET] = &Scripter::CMD_TGET;
#define RINTO_DISPATCH(NAME, opcode, fields) table[snr::OP_##NAME] = &Scripter::CMD_##NAME;
        // Story commands come from the same list that defines their decoders, so adding one there
        // also registers it here.
        RINTO_STORY_COMMANDS(RINTO_DISPATCH, RINTO_STORY_NO_FIELDS)
#undef RINTO_DISPATCH
        return table;
    }();
    return kTable.data();
}

}  // namespace rinto
