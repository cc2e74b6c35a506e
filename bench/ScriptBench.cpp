// Speed of the scenario machine: raw instructions on arithmetic and branches, and a replay of
// a long story with a listener that answers every command at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "script/Script.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/TraceListener.h"

namespace {

using namespace rinto;

// Returns null when the source does not compile; both benchmarks test for that before they build a
// Scripter on the result.
std::unique_ptr<Script> Compile(const std::string& source) {
    tool::snr::Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile({{"bench.scn", source}}, image)) return nullptr;
    return std::make_unique<Script>(image.data(), static_cast<uint32_t>(image.size()));
}

// Answers every command at once, as a replay does: SGET and SELECT get fixed answers.
class ReplayListener : public Scripter::Listener {
public:
    void OnEXIT(Scripter*, const Scripter::ArgsEXIT& args) override {
        ++commands;
        // An EXIT with a nonzero flag is counted but does not end the replay. Once set, exited
        // stays set, whatever commands follow.
        exited = exited || !args.flag;
    }
    void OnSGET(Scripter* scripter, const Scripter::ArgsSGET& args) override {
        ++commands;
        scripter->GetRegs().SetValue(args.reg, 1);
    }
    // The answer is the lowest bit of the count, taken after this command has been counted: with 5
    // commands before it the count becomes 6 and the answer is 0, with 6 before it the answer is
    // 1. It therefore depends on how many commands came earlier, and adding one to the story can
    // change the branches taken. The same story still gets the same answers in every replay, as a
    // new listener starts from zero.
    void OnSELECT(Scripter* scripter, const Scripter::ArgsSELECT& args) override {
        ++commands;
        scripter->GetRegs().SetValue(args.reg, static_cast<short>(commands & 1));
    }
    // From here on the handlers only count. A command without a handler here would be missing from
    // the total and would also shift the answers of OnSELECT.
    void OnSSET(Scripter*, const Scripter::ArgsSSET&) override { ++commands; }
    void OnWAIT(Scripter*, const Scripter::ArgsWAIT&) override { ++commands; }
    void OnMSGINIT(Scripter*, const Scripter::ArgsMSGINIT&) override { ++commands; }
    void OnMSGSET(Scripter*, const Scripter::ArgsMSGSET&) override { ++commands; }
    void OnMSGWAIT(Scripter*, const Scripter::ArgsMSGWAIT&) override { ++commands; }
    void OnMSGSIGNAL(Scripter*, const Scripter::ArgsMSGSIGNAL&) override { ++commands; }
    void OnMSGCLOSE(Scripter*, const Scripter::ArgsMSGCLOSE&) override { ++commands; }
    void OnLOGSET(Scripter*, const Scripter::ArgsLOGSET&) override { ++commands; }
    void OnWIPE(Scripter*, const Scripter::ArgsWIPE&) override { ++commands; }
    void OnWIPEWAIT(Scripter*, const Scripter::ArgsWIPEWAIT&) override { ++commands; }
    void OnBGMPLAY(Scripter*, const Scripter::ArgsBGMPLAY&) override { ++commands; }
    void OnBGMSTOP(Scripter*, const Scripter::ArgsBGMSTOP&) override { ++commands; }
    void OnBGMVOL(Scripter*, const Scripter::ArgsBGMVOL&) override { ++commands; }
    void OnBGMWAIT(Scripter*, const Scripter::ArgsBGMWAIT&) override { ++commands; }
    void OnBGMSYNC(Scripter*, const Scripter::ArgsBGMSYNC&) override { ++commands; }
    void OnSEPLAY(Scripter*, const Scripter::ArgsSEPLAY&) override { ++commands; }
    void OnSESTOP(Scripter*, const Scripter::ArgsSESTOP&) override { ++commands; }
    void OnSESTOPALL(Scripter*, const Scripter::ArgsSESTOPALL&) override { ++commands; }
    void OnSEVOL(Scripter*, const Scripter::ArgsSEVOL&) override { ++commands; }
    void OnSEPAN(Scripter*, const Scripter::ArgsSEPAN&) override { ++commands; }
    void OnSEWAIT(Scripter*, const Scripter::ArgsSEWAIT&) override { ++commands; }
    void OnSEONCE(Scripter*, const Scripter::ArgsSEONCE&) override { ++commands; }
    void OnVOICEPLAY(Scripter*, const Scripter::ArgsVOICEPLAY&) override { ++commands; }
    void OnVOICESTOP(Scripter*, const Scripter::ArgsVOICESTOP&) override { ++commands; }
    void OnVOICEWAIT(Scripter*, const Scripter::ArgsVOICEWAIT&) override { ++commands; }
    void OnVOICESYNC(Scripter*, const Scripter::ArgsVOICESYNC&) override { ++commands; }
    void OnSAVEINFO(Scripter*, const Scripter::ArgsSAVEINFO&) override { ++commands; }
    void OnAUTOSAVE(Scripter*, const Scripter::ArgsAUTOSAVE&) override { ++commands; }
    void OnEVBEGIN(Scripter*, const Scripter::ArgsEVBEGIN&) override { ++commands; }
    void OnEVEND(Scripter*, const Scripter::ArgsEVEND&) override { ++commands; }
    void OnTIPS(Scripter*, const Scripter::ArgsTIPS&) override { ++commands; }
    void OnLAYERINIT(Scripter*, const Scripter::ArgsLAYERINIT&) override { ++commands; }
    void OnLAYERLOAD(Scripter*, const Scripter::ArgsLAYERLOAD&) override { ++commands; }
    void OnLAYERUNLOAD(Scripter*, const Scripter::ArgsLAYERUNLOAD&) override { ++commands; }
    void OnLAYERCTRL(Scripter*, const Scripter::ArgsLAYERCTRL&) override { ++commands; }
    void OnLAYERWAIT(Scripter*, const Scripter::ArgsLAYERWAIT&) override { ++commands; }
    void OnLAYERBACK(Scripter*, const Scripter::ArgsLAYERBACK&) override { ++commands; }
    void OnLAYERSWAP(Scripter*, const Scripter::ArgsLAYERSWAP&) override { ++commands; }
    void OnLAYERSELECT(Scripter*, const Scripter::ArgsLAYERSELECT&) override { ++commands; }
    void OnMOVIEWAIT(Scripter*, const Scripter::ArgsMOVIEWAIT&) override { ++commands; }
    void OnANIMEWAIT(Scripter*, const Scripter::ArgsANIMEWAIT&) override { ++commands; }
    void OnDEBUGOUT(Scripter*, const Scripter::ArgsDEBUGOUT&) override { ++commands; }

    // Both the benchmark's result and the source of the answers in OnSELECT, so it must start at
    // zero for each replay.
    uint64_t commands = 0;
    // The stop condition of the loop in BM_ReplayStory; nothing but OnEXIT sets it.
    bool exited = false;
};

// A loop of CALC2, RPNCALC and BRANCH instructions that never reaches a story command until
// it ends: instructions per second of the machine itself.
void BM_ArithmeticLoop(benchmark::State& state) {
    // Each of the 30000 passes mixes additions, a product, bit operations, a remainder and a
    // two-way branch, with every pass feeding a into the next, so that no single kind of
    // instruction makes up the whole load.
    auto script = Compile(
        "var i, a, b, c\n"
        "while i < 30000 {\n"
        "  a += i\n"
        "  b = a * 3 - i\n"
        "  c = (a ^ b) & 255 | i % 7\n"
        "  if c > 100 { b -= 1 } else { b += 1 }\n"
        "  i += 1\n"
        "}\n");
    if (!script) {
        state.SkipWithError("compile failed");
        return;
    }
    uint64_t instructions = 0;
    for (auto _ : state) {
        tool::snr::TraceListener listener;
        // A new machine for each iteration starts the script from its beginning and gives an
        // instruction count that belongs to this run alone, which is why the counts can simply be
        // added up.
        Scripter scripter(&listener, script.get(), 0, 0);
        // One call is enough here because the loop has no story command in it; BM_ReplayStory has
        // to call Parse until the exit is seen.
        scripter.Parse();
        instructions += scripter.GetInstructionCount();
        // Reading a register after the run makes the machine's result count as used, so the work
        // cannot be dropped by the optimiser.
        benchmark::DoNotOptimize(scripter.GetRegs().values[2]);
    }
    // With kIsRate the library divides the total by the measured time: 3000000 instructions in 2
    // seconds are shown as 1500000 per second.
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);

// 100 000 story commands: messages, choices, system values, sounds and layers in a loop, as
// the backlog builder or a save's replay would run them.
void BM_ReplayStory(benchmark::State& state) {
    // A pass runs ten story commands: six up to SELECT, one in whichever branch is taken, and
    // three after it, so 10000 passes give the 100000. Keep the two branches equal in commands, or
    // the amount of work will depend on the answers.
    auto script = Compile(
        "se bell \"bell\"\nvar n, choice, value\n"
        "while n < 10000 {\n"
        "  MSGSET text=\"「今日はいい天気ですね。」@k\" wait=true\n"
        "  VOICEPLAY name=\"h0001\" flags=3\n"
        "  LAYERCTRL target=2 property=20 params=[1000, 30]\n"
        "  SEONCE id=bell\n"
        "  SGET reg=value index=3\n"
        "  SELECT reg=choice items=[\"はい\", \"いいえ\"]\n"
        "  if choice == 1 { SSET index=3 value=n } else { WAIT frames=10 }\n"
        "  LOGSET text=\"ログ\"\n"
        "  BGMVOL volume=800\n"
        "  LAYERWAIT target=2 properties=[20]\n"
        "  n += 1\n"
        "}\n");
    if (!script) {
        state.SkipWithError("compile failed");
        return;
    }
    uint64_t commands = 0;
    for (auto _ : state) {
        ReplayListener listener;
        // The listener and the machine are renewed together: the registers and position belong to
        // one, the count and the exit mark to the other, and a listener kept from the last
        // iteration would already have exited set, so Parse would never be called.
        Scripter scripter(&listener, script.get(), 0, 0);
        while (!listener.exited) scripter.Parse();
        commands += listener.commands;
    }
    // The mean per replay, not a rate: the sum over all iterations divided by their number. The
    // closing exit is counted as well, so the figure lies slightly above the commands of the loop.
    state.counters["commands"] = benchmark::Counter(static_cast<double>(commands) / state.iterations());
}
BENCHMARK(BM_ReplayStory)->Unit(benchmark::kMillisecond);

}  // namespace
