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

namespace rinto {

class Script;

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
        uint32_t depth;  // entries on the call stack
        uint32_t stack[kStack];  // return offsets and pushed values share it
        uint32_t argBase;  // base slot of the current argument frame; kArgs when none
        int16_t args[kArgs];  // grows downwards from the last slot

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

    // Story command records: built on the decoder's stack, valid during the listener call
    // only. Strings point into the scenario image (Shift-JIS, NUL-terminated).
    struct ArgsEXIT { bool flag; int value; };
    struct ArgsSGET { int reg; int index; };
    struct ArgsSSET { int index; int value; };
    struct ArgsWAIT { int kind; int frames; };
    struct ArgsMSGINIT { int style; };
    struct ArgsMSGSET { bool wait; int readId; const char* text; };
    struct ArgsMSGWAIT { int signal; };
    struct ArgsMSGSIGNAL {};
    struct ArgsMSGCLOSE { bool wait; };
    struct ArgsLOGSET { const char* text; };
    struct ArgsSELECT {
        static constexpr int kMaxItems = 12;
        int setId;
        int recordIndex;
        int reg;
        int mask;
        const char* prompt;
        int count;
        const char* items[kMaxItems];
    };
    struct ArgsWIPE { int kind; int flags; int frames; int params[8]; };
    struct ArgsWIPEWAIT {};
    struct ArgsBGMPLAY { int id; int fade; int once; int volume; };
    struct ArgsBGMSTOP { int fade; };
    struct ArgsBGMVOL { int volume; int fade; };
    struct ArgsBGMWAIT { int mask; };
    struct ArgsBGMSYNC { int frame; };
    struct ArgsSEPLAY { int channel; int id; int fade; int once; int volume; int pan; int param; };
    struct ArgsSESTOP { int channel; int fade; };
    struct ArgsSESTOPALL { int fade; };
    struct ArgsSEVOL { int channel; int volume; int fade; };
    struct ArgsSEPAN { int channel; int pan; int fade; };
    struct ArgsSEWAIT { int channel; int mask; };
    struct ArgsSEONCE { int id; int volume; int pan; int param; int mask; };
    struct ArgsVOICEPLAY { const char* name; int volume; int flags; };
    struct ArgsVOICESTOP {};
    struct ArgsVOICEWAIT { int mask; };
    struct ArgsVOICESYNC { int frame; };
    struct ArgsSAVEINFO { int slot; const char* text; };
    struct ArgsAUTOSAVE {};
    struct ArgsEVBEGIN { int event; };
    struct ArgsEVEND {};
    struct ArgsTIPS { int tips; };
    struct ArgsLAYERINIT { int target; };
    struct ArgsLAYERLOAD { int target; int type; int flags; int params[8]; };
    struct ArgsLAYERUNLOAD { int target; int fade; };
    // params 0, 1, 2: value, duration, flags.
    struct ArgsLAYERCTRL { int target; int property; int params[8]; };
    struct ArgsLAYERWAIT {
        static constexpr int kMaxProperties = 32;
        int target;
        int count;
        int properties[kMaxProperties];
    };
    struct ArgsLAYERBACK { int target; };
    struct ArgsLAYERSWAP { int first; int second; };
    struct ArgsLAYERSELECT { int low; int high; };
    struct ArgsMOVIEWAIT { int target; int kind; };
    struct ArgsANIMEWAIT { int target; };
    struct ArgsDEBUGOUT {
        static constexpr int kMaxValues = 4;
        const char* format;
        int count;
        int values[kMaxValues];
    };

    // Receives the story commands. Called on the thread that calls Parse(), from inside it;
    // the scripter passed is the one decoding, so one listener can serve several. SGET and
    // SELECT results go back with scripter->GetRegs().SetValue(args.reg, value).
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnEXIT(Scripter* scripter, const ArgsEXIT& args) = 0;
        virtual void OnSGET(Scripter* scripter, const ArgsSGET& args) = 0;
        virtual void OnSSET(Scripter* scripter, const ArgsSSET& args) = 0;
        virtual void OnWAIT(Scripter* scripter, const ArgsWAIT& args) = 0;
        virtual void OnMSGINIT(Scripter* scripter, const ArgsMSGINIT& args) = 0;
        virtual void OnMSGSET(Scripter* scripter, const ArgsMSGSET& args) = 0;
        virtual void OnMSGWAIT(Scripter* scripter, const ArgsMSGWAIT& args) = 0;
        virtual void OnMSGSIGNAL(Scripter* scripter, const ArgsMSGSIGNAL& args) = 0;
        virtual void OnMSGCLOSE(Scripter* scripter, const ArgsMSGCLOSE& args) = 0;
        virtual void OnLOGSET(Scripter* scripter, const ArgsLOGSET& args) = 0;
        virtual void OnSELECT(Scripter* scripter, const ArgsSELECT& args) = 0;
        virtual void OnWIPE(Scripter* scripter, const ArgsWIPE& args) = 0;
        virtual void OnWIPEWAIT(Scripter* scripter, const ArgsWIPEWAIT& args) = 0;
        virtual void OnBGMPLAY(Scripter* scripter, const ArgsBGMPLAY& args) = 0;
        virtual void OnBGMSTOP(Scripter* scripter, const ArgsBGMSTOP& args) = 0;
        virtual void OnBGMVOL(Scripter* scripter, const ArgsBGMVOL& args) = 0;
        virtual void OnBGMWAIT(Scripter* scripter, const ArgsBGMWAIT& args) = 0;
        virtual void OnBGMSYNC(Scripter* scripter, const ArgsBGMSYNC& args) = 0;
        virtual void OnSEPLAY(Scripter* scripter, const ArgsSEPLAY& args) = 0;
        virtual void OnSESTOP(Scripter* scripter, const ArgsSESTOP& args) = 0;
        virtual void OnSESTOPALL(Scripter* scripter, const ArgsSESTOPALL& args) = 0;
        virtual void OnSEVOL(Scripter* scripter, const ArgsSEVOL& args) = 0;
        virtual void OnSEPAN(Scripter* scripter, const ArgsSEPAN& args) = 0;
        virtual void OnSEWAIT(Scripter* scripter, const ArgsSEWAIT& args) = 0;
        virtual void OnSEONCE(Scripter* scripter, const ArgsSEONCE& args) = 0;
        virtual void OnVOICEPLAY(Scripter* scripter, const ArgsVOICEPLAY& args) = 0;
        virtual void OnVOICESTOP(Scripter* scripter, const ArgsVOICESTOP& args) = 0;
        virtual void OnVOICEWAIT(Scripter* scripter, const ArgsVOICEWAIT& args) = 0;
        virtual void OnVOICESYNC(Scripter* scripter, const ArgsVOICESYNC& args) = 0;
        virtual void OnSAVEINFO(Scripter* scripter, const ArgsSAVEINFO& args) = 0;
        virtual void OnAUTOSAVE(Scripter* scripter, const ArgsAUTOSAVE& args) = 0;
        virtual void OnEVBEGIN(Scripter* scripter, const ArgsEVBEGIN& args) = 0;
        virtual void OnEVEND(Scripter* scripter, const ArgsEVEND& args) = 0;
        virtual void OnTIPS(Scripter* scripter, const ArgsTIPS& args) = 0;
        virtual void OnLAYERINIT(Scripter* scripter, const ArgsLAYERINIT& args) = 0;
        virtual void OnLAYERLOAD(Scripter* scripter, const ArgsLAYERLOAD& args) = 0;
        virtual void OnLAYERUNLOAD(Scripter* scripter, const ArgsLAYERUNLOAD& args) = 0;
        virtual void OnLAYERCTRL(Scripter* scripter, const ArgsLAYERCTRL& args) = 0;
        virtual void OnLAYERWAIT(Scripter* scripter, const ArgsLAYERWAIT& args) = 0;
        virtual void OnLAYERBACK(Scripter* scripter, const ArgsLAYERBACK& args) = 0;
        virtual void OnLAYERSWAP(Scripter* scripter, const ArgsLAYERSWAP& args) = 0;
        virtual void OnLAYERSELECT(Scripter* scripter, const ArgsLAYERSELECT& args) = 0;
        virtual void OnMOVIEWAIT(Scripter* scripter, const ArgsMOVIEWAIT& args) = 0;
        virtual void OnANIMEWAIT(Scripter* scripter, const ArgsANIMEWAIT& args) = 0;
        virtual void OnDEBUGOUT(Scripter* scripter, const ArgsDEBUGOUT& args) = 0;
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
    bool CMD_EXIT();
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

    bool CMD_SGET();
    bool CMD_SSET();
    bool CMD_WAIT();
    bool CMD_MSGINIT();
    bool CMD_MSGSET();
    bool CMD_MSGWAIT();
    bool CMD_MSGSIGNAL();
    bool CMD_MSGCLOSE();
    bool CMD_LOGSET();
    bool CMD_SELECT();
    bool CMD_WIPE();
    bool CMD_WIPEWAIT();
    bool CMD_BGMPLAY();
    bool CMD_BGMSTOP();
    bool CMD_BGMVOL();
    bool CMD_BGMWAIT();
    bool CMD_BGMSYNC();
    bool CMD_SEPLAY();
    bool CMD_SESTOP();
    bool CMD_SESTOPALL();
    bool CMD_SEVOL();
    bool CMD_SEPAN();
    bool CMD_SEWAIT();
    bool CMD_SEONCE();
    bool CMD_VOICEPLAY();
    bool CMD_VOICESTOP();
    bool CMD_VOICEWAIT();
    bool CMD_VOICESYNC();
    bool CMD_SAVEINFO();
    bool CMD_AUTOSAVE();
    bool CMD_EVBEGIN();
    bool CMD_EVEND();
    bool CMD_TIPS();
    bool CMD_LAYERINIT();
    bool CMD_LAYERLOAD();
    bool CMD_LAYERUNLOAD();
    bool CMD_LAYERCTRL();
    bool CMD_LAYERWAIT();
    bool CMD_LAYERBACK();
    bool CMD_LAYERSWAP();
    bool CMD_LAYERSELECT();
    bool CMD_MOVIEWAIT();
    bool CMD_ANIMEWAIT();
    bool CMD_DEBUGOUT();

    Regs regs_;
    const Script* script_;
    Listener* listener_;
    const uint8_t* code_ = nullptr;
    uint32_t size_ = 0;
    bool error_ = false;  // set by a failed read or write during the current instruction
    const char* errorWhat_ = nullptr;
    bool faulted_ = false;  // latched once the fault was reported
    uint64_t instructions_ = 0;
};

}  // namespace rinto
