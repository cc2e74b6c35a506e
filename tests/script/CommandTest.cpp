// Story commands decoded from bytes into their records.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"

namespace rinto {
namespace {

using test::MakeScript;
using test::Reg;
using tool::snr::SnrWriter;

// Pairs the trace line a command must give with the function that writes its bytes. `build` is a
// plain function pointer, so the lambdas in the table cannot capture anything.
struct CommandCase {
    const char* expected;
    void (*build)(SnrWriter&);
};

// Writes each value as a 16-bit operand, in the order given; narrower or wider fields are emitted
// separately by the cases.
void V(SnrWriter& w, std::initializer_list<int> values) {
    for (int v : values) w.Emit16(v);
}

// Each case writes one command, parses once and compares the trace. The expected line doubles as
// the case's name in a failure.
TEST(ScripterCommand, EveryCommandDecodesIntoItsRecord) {
    const CommandCase cases[] = {
        {"EXIT flag=true value=3",
         [](SnrWriter& w) {
             w.Emit8(0x00);
             // The flag is a byte and 2 counts as set, so the test is for nonzero and not for 1.
             w.Emit8(2);
             V(w, {3});
         }},
        {"SGET reg=100 index=7",
         [](SnrWriter& w) {
             w.Emit8(0x81);
             // The register is a destination here: the operand code -32668 is traced as the number
             // 100, not as what the register holds.
             V(w, {Reg(100), 7});
         }},
        {"SSET index=1 value=-2",
         [](SnrWriter& w) {
             w.Emit8(0x82);
             // The bytes of -2 must come back signed, not as 65534.
             V(w, {1, -2});
         }},
        {"WAIT kind=200 frames=30",
         [](SnrWriter& w) {
             w.Emit8(0x83);
             // This field is an unsigned byte: 200 must not turn into -56.
             w.Emit8(200);
             V(w, {30});
         }},
        {"MSGINIT style=17",
         [](SnrWriter& w) {
             w.Emit8(0x85);
             V(w, {17});
         }},
        {"MSGSET wait=true readId=4 text=\"Hi\"",
         [](SnrWriter& w) {
             w.Emit8(0x87);
             // One word holds two fields. The top byte 1 gives wait=true, and the low part holds
             // the read id plus one, so 5 gives 4.
             w.Emit32(0x01000005);
             w.EmitLongString("Hi");
         }},
        {"MSGSET wait=false readId=-1 text=\"\"",
         [](SnrWriter& w) {
             w.Emit8(0x87);
             // A zero word means no wait and, as the id is stored plus one, a read id of -1.
             w.Emit32(0);
             w.EmitLongString("");
         }},
        {"MSGWAIT signal=2",
         [](SnrWriter& w) {
             w.Emit8(0x88);
             V(w, {2});
         }},
        {"MSGSIGNAL", [](SnrWriter& w) { w.Emit8(0x89); }},
        {"MSGCLOSE wait=true",
         [](SnrWriter& w) {
             w.Emit8(0x8A);
             w.Emit8(5);
         }},
        {"LOGSET text=\"log\"",
         [](SnrWriter& w) {
             w.Emit8(0x8C);
             w.EmitLongString("log");
         }},
        {"SELECT setId=-1 recordIndex=-1 reg=5 mask=7 prompt=\"Q\" count=3 items=[\"a\",\"bb\",\"c\"]",
         [](SnrWriter& w) {
             w.Emit8(0x8D);
             // The first two operands are stored plus one, so 0 stands for none and is traced as
             // -1. The third names the register for the answer.
             V(w, {0, 0, Reg(5), 7});
             w.EmitString("Q");
             // The items lie in one string, each ended by a zero byte. The length 7 must be given,
             // because a std::string made from the literal alone would stop after "a".
             w.EmitString(std::string("a\0bb\0c\0", 7));  // the writer adds the closing empty text
         }},
        {"SELECT setId=2 recordIndex=0 reg=6 mask=1 prompt=\"\" count=0 items=[]",
         [](SnrWriter& w) {
             w.Emit8(0x8D);
             // With the offset of one, 3 and 1 are read as set 2 and record 0.
             V(w, {3, 1, Reg(6), 1});
             w.EmitString("");
             // An empty list gives no items at all, not one empty item.
             w.EmitString("");
         }},
        {"WIPE kind=1 flags=2 frames=30 params=[9,0,-8,0,0,0,0,0]",
         [](SnrWriter& w) {
             w.Emit8(0x8E);
             V(w, {1, 2, 30});
             // A bit mask says which of the eight params follow. 0x05 has bits 0 and 2 set, so 9
             // goes to param 0, -8 to param 2, and the others are zero.
             w.Emit8(0x05);
             V(w, {9, -8});
         }},
        {"WIPEWAIT", [](SnrWriter& w) { w.Emit8(0x8F); }},
        {"BGMPLAY id=1 fade=2 once=3 volume=4",
         [](SnrWriter& w) {
             w.Emit8(0x90);
             V(w, {1, 2, 3, 4});
         }},
        {"BGMSTOP fade=60",
         [](SnrWriter& w) {
             w.Emit8(0x91);
             V(w, {60});
         }},
        {"BGMVOL volume=500 fade=10",
         [](SnrWriter& w) {
             w.Emit8(0x92);
             V(w, {500, 10});
         }},
        {"BGMWAIT mask=3",
         [](SnrWriter& w) {
             w.Emit8(0x93);
             V(w, {3});
         }},
        {"BGMSYNC frame=90",
         [](SnrWriter& w) {
             w.Emit8(0x94);
             V(w, {90});
         }},
        {"SEPLAY channel=1 id=2 fade=3 once=4 volume=5 pan=-6 param=7",
         [](SnrWriter& w) {
             w.Emit8(0x95);
             V(w, {1, 2, 3, 4, 5, -6, 7});
         }},
        {"SESTOP channel=1 fade=2",
         [](SnrWriter& w) {
             w.Emit8(0x96);
             V(w, {1, 2});
         }},
        {"SESTOPALL fade=2",
         [](SnrWriter& w) {
             w.Emit8(0x97);
             V(w, {2});
         }},
        {"SEVOL channel=1 volume=2 fade=3",
         [](SnrWriter& w) {
             w.Emit8(0x98);
             V(w, {1, 2, 3});
         }},
        {"SEPAN channel=1 pan=2 fade=3",
         [](SnrWriter& w) {
             w.Emit8(0x99);
             V(w, {1, 2, 3});
         }},
        {"SEWAIT channel=1 mask=2",
         [](SnrWriter& w) {
             w.Emit8(0x9A);
             V(w, {1, 2});
         }},
        {"SEONCE id=1 volume=2 pan=3 param=4 mask=5",
         [](SnrWriter& w) {
             w.Emit8(0x9B);
             V(w, {1, 2, 3, 4, 5});
         }},
        {"VOICEPLAY name=\"v01\" volume=800 flags=3",
         [](SnrWriter& w) {
             w.Emit8(0x9C);
             w.EmitString("v01");
             V(w, {800, 3});
         }},
        {"VOICESTOP", [](SnrWriter& w) { w.Emit8(0x9D); }},
        {"VOICEWAIT mask=1",
         [](SnrWriter& w) {
             w.Emit8(0x9E);
             V(w, {1});
         }},
        {"VOICESYNC frame=12",
         [](SnrWriter& w) {
             w.Emit8(0x9F);
             V(w, {12});
         }},
        {"SAVEINFO slot=2 text=\"ch\"",
         [](SnrWriter& w) {
             w.Emit8(0xA0);
             V(w, {2});
             w.EmitString("ch");
         }},
        {"AUTOSAVE", [](SnrWriter& w) { w.Emit8(0xA1); }},
        {"EVBEGIN event=4",
         [](SnrWriter& w) {
             w.Emit8(0xA2);
             V(w, {4});
         }},
        {"EVEND", [](SnrWriter& w) { w.Emit8(0xA3); }},
        {"TIPS tips=9",
         [](SnrWriter& w) {
             w.Emit8(0xB0);
             V(w, {9});
         }},
        {"LAYERINIT target=3",
         [](SnrWriter& w) {
             w.Emit8(0xC0);
             V(w, {3});
         }},
        {"LAYERLOAD target=1 type=2 flags=3 params=[0,0,0,0,0,0,0,8]",
         [](SnrWriter& w) {
             w.Emit8(0xC1);
             V(w, {1, 2, 3});
             // Only bit 7 is set, so the single value that follows lands in the last param.
             w.Emit8(0x80);
             V(w, {8});
         }},
        {"LAYERUNLOAD target=1 fade=2",
         [](SnrWriter& w) {
             w.Emit8(0xC2);
             V(w, {1, 2});
         }},
        {"LAYERCTRL target=1 property=20 params=[1000,30,2,0,0,0,0,0]",
         [](SnrWriter& w) {
             w.Emit8(0xC3);
             V(w, {1, 20});
             // Bits 0 to 2 are set, so three values follow and fill the first three params in
             // order.
             w.Emit8(0x07);
             V(w, {1000, 30, 2});
         }},
        {"LAYERWAIT target=1 count=2 properties=[20,21]",
         [](SnrWriter& w) {
             w.Emit8(0xC4);
             V(w, {1});
             // This byte is a count and not a mask: two property numbers follow it.
             w.Emit8(2);
             V(w, {20, 21});
         }},
        {"LAYERBACK target=2",
         [](SnrWriter& w) {
             w.Emit8(0xC5);
             V(w, {2});
         }},
        {"LAYERSWAP first=1 second=2",
         [](SnrWriter& w) {
             w.Emit8(0xC6);
             V(w, {1, 2});
         }},
        {"LAYERSELECT low=1 high=9",
         [](SnrWriter& w) {
             w.Emit8(0xC7);
             V(w, {1, 9});
         }},
        {"MOVIEWAIT target=1 kind=2",
         [](SnrWriter& w) {
             w.Emit8(0xC8);
             V(w, {1, 2});
         }},
        {"ANIMEWAIT target=5",
         [](SnrWriter& w) {
             w.Emit8(0xC9);
             V(w, {5});
         }},
        {"DEBUGOUT format=\"%d %d\" count=2 values=[4,5]",
         [](SnrWriter& w) {
             w.Emit8(0xFF);
             w.EmitString("%d %d");
             // The count says how many values follow. The trace shows the format text as it
             // stands, with the values listed beside it.
             w.Emit8(2);
             V(w, {4, 5});
         }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.expected);
        SnrWriter w;
        c.build(w);
        // Taken before the exit is added, so it is the address just behind the command, where the
        // program counter must stop.
        const uint32_t next = w.Here();
        // Gives the parser something to run into: if it went on too far, a second line would
        // appear in the trace.
        test::EmitExit(w);
        auto script = MakeScript(w);
        tool::snr::TraceListener listener;
        Scripter scripter(&listener, script.get(), 0, 0);
        scripter.Parse();
        // Parse returns right after the command: the next instruction is not decoded yet.
        ASSERT_EQ(listener.GetLines(), std::vector<std::string>{c.expected});
        EXPECT_EQ(scripter.GetRegs().pc, next);
        // linePc stays at the start of the command that was run, here the first byte after the
        // header.
        EXPECT_EQ(scripter.GetRegs().linePc, snr::kHeaderBytes);
        EXPECT_FALSE(scripter.IsFaulted());
    }
}

// Runs a call with one argument. The called code reads a global register and its own argument, so
// the trace shows both kinds of operand replaced by their values.
TEST(ScripterCommand, OperandsResolveRegistersAndArguments) {
    SnrWriter w;
    w.Emit8(snr::OP_CALC2);
    // Operator 0 with these operands leaves -77 in register 3.
    w.Emit8(0);
    w.Emit16(Reg(3));
    w.Emit16(-77);
    w.Emit8(snr::OP_CALLA);
    const uint32_t target = w.Here();
    // The called code comes later and its address is not known yet, so a zero holds the place
    // until Patch32 fills it in.
    w.Emit32(0);
    w.Emit8(1);
    w.Emit16(44);
    // The return lands here. The exit also keeps the main code from running on into the called
    // code.
    test::EmitExit(w);
    w.Patch32(target, w.Here());
    w.Emit8(snr::OP_SSET);
    w.Emit16(Reg(3));
    w.Emit16(test::Arg(0));
    w.Emit8(snr::OP_RETA);
    auto script = MakeScript(w);
    EXPECT_EQ(test::RunTrace(*script),
              (std::vector<std::string>{"SSET index=-77 value=44", "EXIT flag=false value=0"}));
}

// A scenario with a choice, a system value and random numbers, for replay determinism.
SnrWriter BranchyScenario() {
    // Each round draws a number, shows it, asks for a system value and for a choice, then counts
    // in register 4 until it reaches 20.
    SnrWriter w;
    const uint32_t loop = w.Here();
    w.Emit8(snr::OP_RANDOM);
    w.Emit16(Reg(1));
    w.Emit16(0);
    w.Emit16(1000);
    // Puts the drawn number and the previous round's choice into the trace; otherwise a difference
    // in the random state would stay unseen.
    w.Emit8(snr::OP_SSET);
    w.Emit16(Reg(1));
    w.Emit16(Reg(2));
    w.Emit8(snr::OP_SGET);
    w.Emit16(Reg(3));
    w.Emit16(1);
    w.Emit8(snr::OP_SELECT);
    V(w, {0, 0, Reg(2), 5});
    w.EmitString("");
    // Six bytes: three items of one letter, each with its zero byte.
    w.EmitString(std::string("x\0y\0z\0", 6));
    w.Emit8(snr::OP_CALC2);
    w.Emit8(snr::CALC2_ADD);
    w.Emit16(Reg(4));
    w.Emit16(1);
    w.Emit8(snr::OP_BRANCH);
    w.Emit8(snr::COND_LT);
    w.Emit16(Reg(4));
    w.Emit16(20);
    w.Emit32(loop);
    test::EmitExit(w);
    return w;
}

// Checks that Regs holds all the state a scripter needs to go on, the random state included: two
// scripters started from a copy must match the original continuing from the same point.
TEST(ScripterCommand, TwoScriptersFromOneRegsCopyMakeTheSameCalls) {
    auto script = MakeScript(BranchyScenario());
    tool::snr::TraceListener first({1, 0, 0, 1, 2, 1, 1, 0, 0, 1});
    Scripter original(&first, script.get(), 3, 1234);
    // Moves into the loop, so the snapshot holds counters and random state that are no longer the
    // starting ones.
    for (int i = 0; i < 7; ++i) original.Parse();
    const Scripter::Regs snapshot = original.GetRegs();

    const std::vector<int> answers = {1, 1, 0, 2, 1, 0};
    std::vector<std::vector<std::string>> traces;
    for (int run = 0; run < 3; ++run) {
        // Each run gets a new listener with the same answers, so a difference between traces can
        // only come from the scripter's state.
        tool::snr::TraceListener listener(answers);
        Scripter copy(&listener, script.get(), snapshot);
        // The third run is the original itself, going on.
        Scripter& scripter = run < 2 ? copy : original;
        // Needed for the original, which still reports to `first`; for the copies it repeats what
        // the constructor was given.
        scripter.SetListener(&listener);
        // The limit ends a run that never reaches its exit, and IsExited below then reports it.
        for (int i = 0; i < 200 && !listener.IsExited(); ++i) scripter.Parse();
        traces.push_back(listener.GetLines());
        EXPECT_TRUE(listener.IsExited());
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_EQ(traces[0], traces[2]);
    // Keeps the comparison from passing on traces that are equal only because they are nearly
    // empty.
    EXPECT_GT(traces[0].size(), 30u);
}

}  // namespace
}  // namespace rinto
