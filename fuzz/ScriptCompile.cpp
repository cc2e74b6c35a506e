// The scenario compiler on arbitrary source text: it reports errors or builds an image, never
// crashes, and whatever it builds loads and runs within the machine's limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/Log.h"
#include "script/Script.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/TraceListener.h"

namespace {

void Quiet(const char*, void*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::SetLogSink(&Quiet, nullptr);
    rinto::tool::snr::Compiler compiler;
    std::vector<uint8_t> image;
    const std::string source(reinterpret_cast<const char*>(data), size);
    if (!compiler.Compile({{"fuzz.scn", source}}, image)) {
        if (!image.empty() || compiler.GetDiagnostics().empty()) __builtin_trap();
        return 0;
    }
    rinto::Script script(image.data(), static_cast<uint32_t>(image.size()));
    rinto::tool::snr::TraceListener listener;
    listener.SetKeepLines(false);
    rinto::Scripter scripter(&listener, &script, 0, 0);
    for (int i = 0; i < 64 && !listener.IsExited(); ++i) {
        if (!scripter.Parse(100000)) break;
    }
    return 0;
}
