// rinto-tool snr: build, dump and run scenarios.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "script/Script.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/Disassembler.h"
#include "snr/TraceListener.h"

namespace rinto::tool::snr {
namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool snr build SRC... -o main.snr\n"
                 "       rinto-tool snr dump main.snr\n"
                 "       rinto-tool snr run main.snr [--selector N] [--seed S] [--answers LIST] [--max-commands N]\n\n"
                 "build   compiles scenario sources (see docs/scenario.md)\n"
                 "dump    prints the header, every table and the bytecode with labels\n"
                 "run     runs the scenario, printing every story command as one line; SELECT and SGET\n"
                 "        take their answers from LIST (comma-separated; 0 once it runs out), and the\n"
                 "        run stops at EXIT or after N commands (default 100000)\n");
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool ParseInt(const char* text, long long lo, long long hi, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 0);
    return end && end != text && *end == '\0' && value >= lo && value <= hi;
}

int Build(int argc, char** argv) {
    std::vector<std::string> sources;
    std::string output;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "snr build: unknown option %s\n", argv[i]);
            return 2;
        } else {
            sources.push_back(argv[i]);
        }
    }
    if (sources.empty() || output.empty()) {
        Usage(stderr);
        return 2;
    }
    std::vector<SourceFile> files;
    for (const std::string& path : sources) {
        SourceFile file;
        file.name = path;
        if (!ReadFile(path, file.text)) {
            std::fprintf(stderr, "%s: error: cannot read the file\n", path.c_str());
            return 1;
        }
        files.push_back(std::move(file));
    }
    Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile(files, image)) {
        const std::string text = compiler.FormatDiagnostics();
        std::fputs(text.c_str(), stderr);
        std::fprintf(stderr, "%zu error%s; %s not written\n", compiler.GetDiagnostics().size(),
                     compiler.GetDiagnostics().size() == 1 ? "" : "s", output.c_str());
        std::remove(output.c_str());
        return 1;
    }
    // Written beside the target and renamed, so a failed write leaves no partial file.
    const std::string temp = output + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    bool ok = out && std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (out) ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), output.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "%s: error: cannot write the file\n", output.c_str());
        return 1;
    }
    return 0;
}

int Dump(int argc, char** argv) {
    if (argc != 3) {
        Usage(stderr);
        return 2;
    }
    std::string bytes;
    if (!ReadFile(argv[2], bytes)) {
        std::fprintf(stderr, "%s: error: cannot read the file\n", argv[2]);
        return 1;
    }
    Script script(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const std::string text = Disassembler::Dump(script);
    std::fputs(text.c_str(), stdout);
    return 0;
}

int Run(int argc, char** argv) {
    if (argc < 3) {
        Usage(stderr);
        return 2;
    }
    long long selector = 0;
    long long seed = 0;
    long long maxCommands = 100000;
    std::vector<int> answers;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "snr run: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--selector") ok = ParseInt(value, -32768, 32767, selector);
        else if (option == "--seed") ok = ParseInt(value, 0, 65535, seed);
        else if (option == "--max-commands") ok = ParseInt(value, 1, 1000000000, maxCommands);
        else if (option == "--answers") {
            std::stringstream list(value);
            std::string item;
            while (ok && std::getline(list, item, ',')) {
                long long answer = 0;
                ok = ParseInt(item.c_str(), -32768, 32767, answer);
                answers.push_back(static_cast<int>(answer));
            }
        } else {
            std::fprintf(stderr, "snr run: unknown option %s\n", option.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "snr run: bad value '%s' for %s\n", value, option.c_str());
            return 2;
        }
    }
    std::string bytes;
    if (!ReadFile(argv[2], bytes)) {
        std::fprintf(stderr, "%s: error: cannot read the file\n", argv[2]);
        return 1;
    }
    Script script(bytes.data(), static_cast<uint32_t>(bytes.size()));
    TraceListener listener(answers);
    Scripter scripter(&listener, &script, static_cast<short>(selector), static_cast<unsigned short>(seed));
    // A scenario can loop without any story command; this many instructions without one is
    // taken as a hang.
    constexpr uint64_t kInstructionsPerCommand = 100000000;
    int status = 0;
    size_t printed = 0;
    for (long long n = 0; n < maxCommands && !listener.IsExited(); ++n) {
        if (!scripter.Parse(kInstructionsPerCommand)) {
            std::fprintf(stderr, "snr run: %llu instructions without a story command at 0x%x; stopped\n",
                         static_cast<unsigned long long>(kInstructionsPerCommand), scripter.GetRegs().pc);
            status = 1;
            break;
        }
        for (; printed < listener.GetLines().size(); ++printed) std::printf("%s\n", listener.GetLines()[printed].c_str());
        listener.ClearLines();
        printed = 0;
    }
    if (!listener.IsExited() && status == 0) std::printf("-- stopped after %lld commands\n", maxCommands);
    std::string history;
    char hex[4];
    for (uint32_t i = 0; i < (listener.GetHistoryBits() + 7) / 8; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", listener.GetHistory()[i]);
        history += hex;
    }
    std::printf("-- history %u bits%s%s\n", listener.GetHistoryBits(), history.empty() ? "" : " ", history.c_str());
    if (scripter.IsFaulted()) status = 1;
    return status;
}

int RunSnr(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        Usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string verb = argv[1];
    if (verb == "build") return Build(argc, argv);
    if (verb == "dump") return Dump(argc, argv);
    if (verb == "run") return Run(argc, argv);
    std::fprintf(stderr, "snr: unknown verb '%s'\n", verb.c_str());
    Usage(stderr);
    return 2;
}

}  // namespace
}  // namespace rinto::tool::snr

RINTO_TOOL_COMMAND(snr, "build, dump and run scenarios (.snr)", rinto::tool::snr::RunSnr);
