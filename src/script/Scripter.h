// The scenario's virtual machine. It evaluates arithmetic and control flow itself and stops
// at every story command, handing it to a Listener as a decoded record; the caller decides
// when the next instruction runs by calling Parse() again.
//
// The whole execution state is the plain record Regs, so a state can be copied, stored and
// resumed: two scripters built from one Regs copy make the same listener calls.
//
// The scenario is downloaded data. Every read is checked against the file and every write
// against Regs; an instruction that would step outside either (pc or an operand past the end,
// a register number out of range, a call or argument stack overflow or underflow, more
// items than a record holds) stops the scenario: one log line, and the listener receives
// OnEXIT with flag false and value 0, as for a scenario's own end. pc stays on the faulting
// instruction, so calling Parse() again ends the same way.
//
// A scripter is used by one thread at a time; it shares nothing but the read-only Script.
#pragma once

#include <cstdint>

#include "script/ScriptFormat.h"

namespace rinto {

class Script;

// Expansions of the story-command table (script/StoryCommands.h) inside the class below: a
// record per command, a listener operation per command and a decoder per command.
#define RINTO_FIELD_VALUE(name, extra) int name;
#define RINTO_FIELD_REG(name, extra) int name;
#define RINTO_FIELD_BYTE(name, extra) int name;
#define RINTO_FIELD_FLAG(name, extra) bool name;
#define RINTO_FIELD_ID(name, extra) int name;
#define RINTO_FIELD_STRING(name, extra) const char* name;
#define RINTO_FIELD_MESSAGE(name, extra) const char* name;
#define RINTO_FIELD_PARAMS(name, extra) int name[snr::kCommandParams];
#define RINTO_FIELD_COUNT(name, extra) int name;
#define RINTO_FIELD_LIST(name, extra) int name[extra];
#define RINTO_FIELD_ITEMS(name, extra) const char* name[extra];
#define RINTO_FIELD_WORDFLAG(name, extra) bool name;
#define RINTO_FIELD_WORDID(name, extra) int name;
#define RINTO_DECLARE_FIELD(KIND, name, extra, use) RINTO_FIELD_##KIND(name, extra)
#define RINTO_DECLARE_RECORD(NAME, opcode, fields) \
    struct Args##NAME {                            \
        fields                                     \
    };
#define RINTO_LISTENER_OPERATION(NAME, opcode, fields) \
    virtual void On##NAME(Scripter* scripter, const Args##NAME& args) = 0;
#define RINTO_DECLARE_DECODER(NAME, opcode, fields) bool CMD_##NAME();

class Scripter {
public:
    // Plain record, copied whole. Field order is part of the saved replay snapshots.
    struct Regs {
        static constexpr int kValues = 2048;
        static constexpr int kStack = 64;
        static constexpr int kArgs = 256;

        uint32_t pc;        // offset of the next byte to decode
        uint32_t seed;      // random generator state
        uint32_t linePc;    // pc at the start of the current instruction
        uint32_t lineSeed;  // seed at the start of the current instruction
        int16_t values[kValues];
        uint32_t depth;          // entries on the call stack
        uint32_t stack[kStack];  // return offsets and pushed values share it
        uint32_t argBase;        // base slot of the current argument frame; kArgs when none
        int16_t args[kArgs];     // grows downwards from the last slot

        // Zeroes everything; argBase = kArgs.
        void Clear();
        // Global registers only; out of range reads 0 and writes nothing.
        int GetValue(int r) const;
        void SetValue(int r, short value);
        // False (and nothing pushed) when the stack is full.
        bool PushStack(uint32_t value);
        // 0 when the stack is empty.
        uint32_t PopStack();
        // Argument k of the current frame; outside the argument slots reads 0 and writes nothing.
        int GetArgValue(int k) const;
        void SetArgValue(int k, short value);
    };

    // Story command records, one per command of script/StoryCommands.h with its fields in
    // table order: the entry COMMAND(WIPE, 0x8E, F(VALUE, kind...) F(VALUE, flags...)
    // F(VALUE, frames...) F(PARAMS, params...)) is struct ArgsWIPE { int kind; int flags;
    // int frames; int params[8]; }. Built on the decoder's stack, valid during the listener
    // call only. Strings point into the scenario image (Shift-JIS, NUL-terminated).
    RINTO_STORY_COMMANDS(RINTO_DECLARE_RECORD, RINTO_DECLARE_FIELD)

    // Receives the story commands, one operation per command: OnEXIT(Scripter*, const
    // ArgsEXIT&) and so on, in table order. Called on the thread that calls Parse(), from
    // inside it; the scripter passed is the one decoding, so one listener can serve several.
    // SGET and SELECT results go back with scripter->GetRegs().SetValue(args.reg, value).
    // StoryCommandListener routes every operation to one template for listeners that treat
    // most commands alike.
    class Listener {
    public:
        virtual ~Listener() = default;
        RINTO_STORY_COMMANDS(RINTO_LISTENER_OPERATION, RINTO_STORY_NO_FIELDS)
    };

    // A fresh run: Regs cleared, register 0 = r0 (the scenario selector), pc at the entry.
    Scripter(Listener* listener, const Script* script, short r0, unsigned short seed);
    // Resumes from a copied state.
    Scripter(Listener* listener, const Script* script, const Regs& regs);
    virtual ~Scripter() = default;
    Scripter(const Scripter&) = delete;
    Scripter& operator=(const Scripter&) = delete;

    // Runs instructions until one calls the listener (every story command, EXIT, a fault).
    virtual void Parse();
    // The same with a budget of instructions; false when the budget ran out first (the state
    // is then between two instructions and Parse can go on). For tools and fuzzing: the
    // scenario itself may loop without a story command.
    bool Parse(uint64_t maxInstructions);

    Regs& GetRegs() { return regs_; }
    const Regs& GetRegs() const { return regs_; }
    const Script* GetScript() const { return script_; }
    Listener* GetListener() const { return listener_; }
    void SetListener(Listener* listener) { listener_ = listener; }
    // True once an instruction stepped outside the file or Regs (see the file comment).
    bool IsFaulted() const { return faulted_; }
    // Instructions executed by this object, for tools and benchmarks.
    uint64_t GetInstructionCount() const { return instructions_; }
    // RANDOM instructions whose result came from the seed (a = b does not read it). Between two
    // states with the same count the seed changed nothing, so a tool may compare states without it.
    uint64_t GetRandomDrawCount() const { return randomDraws_; }

    // Operand readers; they advance pc. Past the end of the file they read 0 and fault.
    int GetInt8();
    int GetInt16();
    int GetInt32();
    const char* GetStringPtr();
    const char* GetMessagePtr();
    // A number operand resolved: a constant, or the register or argument it names.
    int GetValue(short v);
    // v must be a register reference; anything else faults.
    void SetValue(short v, short value);
    static int GetValueIndex(short v) { return v + 32768; }

private:
    using Handler = bool (Scripter::*)();
    static const Handler* HandlerTable();

    bool Step();
    bool Fault(const char* what);
    void Error(const char* what);
    void GetParams(int (&params)[8]);
    bool Push(uint32_t value);
    bool Pop(uint32_t& value);

    bool CMD_NOP();
    bool CMD_CALC1();
    bool CMD_CALC2();
    bool CMD_RPNCALC();
    bool CMD_FILLA();
    bool CMD_LDA();
    bool CMD_STA();
    bool CMD_BRANCH();
    bool CMD_JMP();
    bool CMD_CALL();
    bool CMD_RET();
    bool CMD_JMPR();
    bool CMD_CALLR();
    bool CMD_RANDOM();
    bool CMD_PUSH();
    bool CMD_POP();
    bool CMD_CALLA();
    bool CMD_RETA();
    bool CMD_FIND();
    bool CMD_TGET();

    // The story commands' decoders, one per table entry.
    RINTO_STORY_COMMANDS(RINTO_DECLARE_DECODER, RINTO_STORY_NO_FIELDS)
    template <snr::StoryFieldKind Kind, typename Field, typename Args>
    void ReadField(Field& field, Args& args, const char* command, const char* name);
    void ReadList(int* values, int capacity, int& count, const char* command, const char* name);
    void ReadItems(const char** items, int capacity, int& count, const char* command);

    Regs regs_;
    const Script* script_;
    Listener* listener_;
    const uint8_t* code_ = nullptr;
    uint32_t size_ = 0;
    bool error_ = false;  // set by a failed read or write during the current instruction
    const char* errorWhat_ = nullptr;
    char errorText_[64] = {};  // a reason built for the current instruction
    uint32_t word_ = 0;        // MSGSET's word, between its two fields
    bool faulted_ = false;     // latched once the fault was reported
    uint64_t instructions_ = 0;
    uint64_t randomDraws_ = 0;
};

#undef RINTO_DECLARE_RECORD
#undef RINTO_DECLARE_FIELD
#undef RINTO_FIELD_VALUE
#undef RINTO_FIELD_REG
#undef RINTO_FIELD_BYTE
#undef RINTO_FIELD_FLAG
#undef RINTO_FIELD_ID
#undef RINTO_FIELD_STRING
#undef RINTO_FIELD_MESSAGE
#undef RINTO_FIELD_PARAMS
#undef RINTO_FIELD_COUNT
#undef RINTO_FIELD_LIST
#undef RINTO_FIELD_ITEMS
#undef RINTO_FIELD_WORDFLAG
#undef RINTO_FIELD_WORDID
#undef RINTO_LISTENER_OPERATION
#undef RINTO_DECLARE_DECODER

}  // namespace rinto
