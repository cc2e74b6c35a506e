// Helpers for hand-written bytecode: operand codes, a program builder and a run that
// collects the trace lines of every story command.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Log.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"
#include "script/Scripter.h"
#include "snr/SnrWriter.h"
#include "snr/TraceListener.h"

namespace rinto::test {

// Operand of global register r, and of argument k of the current frame.
inline int Reg(int r) {
    return r - 32768;
}
inline int Arg(int k) {
    return 8192 + k - 32768;
}

inline void EmitExit(tool::snr::SnrWriter& w) {
    w.Emit8(snr::OP_EXIT);
    w.Emit8(0);
    w.Emit16(0);
}

inline std::unique_ptr<Script> MakeScript(const tool::snr::SnrWriter& w) {
    const std::vector<uint8_t> bytes = w.Build();
    return std::make_unique<Script>(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() { host::SetLogSink(&LogCapture::Sink, this); }
    ~LogCapture() { host::SetLogSink(nullptr, nullptr); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    static void Sink(const char* line, void* user) { static_cast<LogCapture*>(user)->lines_.push_back(line); }
    std::vector<std::string> lines_;
};

// Runs until an EXIT with its flag clear (or a fault) or until `maxCommands` commands.
inline std::vector<std::string> RunTrace(const Script& script, Scripter::Regs* regsOut = nullptr,
                                         std::vector<int> answers = {}, int maxCommands = 100, short r0 = 0,
                                         unsigned short seed = 0) {
    tool::snr::TraceListener listener(std::move(answers));
    Scripter scripter(&listener, &script, r0, seed);
    for (int i = 0; i < maxCommands && !listener.IsExited(); ++i) {
        if (!scripter.Parse(1000000)) break;
    }
    if (regsOut) *regsOut = scripter.GetRegs();
    return listener.GetLines();
}

}  // namespace rinto::test
