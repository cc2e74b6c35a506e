// The machine on arbitrary bytes: every instruction stays inside the file and Regs, and every
// string a record hands over ends inside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/Log.h"
#include "script/Script.h"
#include "script/Scripter.h"
#include "script/StoryCommand.h"
#include "script/StoryCommandListener.h"

namespace {

using rinto::Scripter;

size_t Touch(const char* text) {
    return text ? std::strlen(text) : 0;
}

// Reads every string a record hands over; answers SGET and SELECT with values of its own.
class FuzzListener : public rinto::StoryCommandListener<FuzzListener> {
public:
    template <typename Args>
    void OnCommand(Scripter*, const Args& args) {
        // The trace line reads every field the record holds, strings and lists included.
        rinto::StoryCommand::Format(args, line);
        line.clear();
    }
    void OnCommand(Scripter*, const Scripter::ArgsEXIT& args) { exited = exited || !args.flag; }
    void OnCommand(Scripter* scripter, const Scripter::ArgsSGET& args) {
        scripter->GetRegs().SetValue(args.reg, static_cast<short>(args.index));
    }
    void OnCommand(Scripter* scripter, const Scripter::ArgsSELECT& args) {
        size_t total = Touch(args.prompt);
        for (int i = 0; i < args.count; ++i) total += Touch(args.items[i]);
        scripter->GetRegs().SetValue(args.reg, static_cast<short>(total));
    }

    std::string line;
    bool exited = false;
};

void Quiet(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::SetLogSink(&Quiet, nullptr);
    // The image starts after a 2-byte seed; the rest is the file as it would be downloaded.
    if (size < 2) return 0;
    const unsigned short seed = static_cast<unsigned short>(data[0] | (data[1] << 8));
    rinto::Script script(data + 2, static_cast<uint32_t>(size - 2));
    FuzzListener listener;
    Scripter scripter(&listener, &script, 0, seed);
    // A budget of commands and of instructions, since bytes can loop forever.
    for (int command = 0; command < 2000 && !listener.exited; ++command) {
        if (!scripter.Parse(100000)) break;
    }
    return 0;
}
