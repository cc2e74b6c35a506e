// rinto-tool snr: build, dump and run scenarios.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ToolArgs.h"
#include "ToolCommand.h"
#include "ToolFiles.h"
#include "script/Script.h"
#include "script/ScriptFormat.h"
#include "script/Scripter.h"
#include "snr/Compiler.h"
#include "snr/Disassembler.h"
#include "snr/ScenarioFile.h"
#include "snr/TraceListener.h"

namespace rinto::tool::snr {
namespace {

void Usage(FILE* out) {
    std::fprintf(
        out,
        "usage: rinto-tool snr build SRC... -o main.snr\n"
        "       rinto-tool snr dump main.snr\n"
        "       rinto-tool snr run main.snr [--selector N] [--seed S] [--answers LIST] [--max-commands N]\n\n"
        "build   compiles scenario sources (see docs/scenario.md)\n"
        "dump    prints the header, every table and the bytecode with labels\n"
        "run     runs the scenario, printing every story command as one line; SELECT and SGET\n"
        "        take their answers from LIST (comma-separated; 0 once it runs out), and the\n"
        "        run stops at EXIT or after N commands (default 100000)\n");
}

// Written beside the target and renamed, so a failed write leaves no partial file.
bool WriteImage(const std::string& output, const std::vector<uint8_t>& image) {
    const std::string temp = output + ".tmp";
    // The rename comes last, so the target keeps its old content until the new image is completely
    // written. If either step fails, the temporary file is removed.
    if (WriteWholeFile(temp, image) != FILE_OK || std::rename(temp.c_str(), output.c_str()) != 0) {
        std::remove(temp.c_str());
        FileError(output, "cannot write the file");
        return false;
    }
    return true;
}

// Reads every source before compiling any, because the compiler takes them together as one list in
// command-line order. Returns 2 for bad usage, and 1 when a file cannot be read, compiled or
// written.
int Build(int argc, char** argv) {
    std::vector<std::string> sources;
    std::string output;
    for (int i = 2; i < argc; ++i) {
        // An -o in last place has no value and falls through to the unknown-option message. When
        // -o is repeated, the last one wins.
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            // A single dash has no second character, so it counts as a source name rather than an
            // option.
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
        if (!ReadInput(path, file.text)) return 1;
        files.push_back(std::move(file));
    }
    Compiler compiler;
    std::vector<uint8_t> image;
    if (!compiler.Compile(files, image)) {
        const std::string text = compiler.FormatDiagnostics();
        std::fputs(text.c_str(), stderr);
        std::fprintf(stderr, "%zu error%s; %s not written\n", compiler.GetDiagnostics().size(),
                     compiler.GetDiagnostics().size() == 1 ? "" : "s", output.c_str());
        // An image left by an earlier build would otherwise remain and could be mistaken for the
        // result of these sources.
        std::remove(output.c_str());
        return 1;
    }
    return WriteImage(output, image) ? 0 : 1;
}

int Dump(int argc, char** argv) {
    if (argc != 3) {
        Usage(stderr);
        return 2;
    }
    const std::unique_ptr<Script> script = LoadScenario(argv[2]);
    if (!script) return 1;
    const std::string text = Disassembler::Dump(*script);
    std::fputs(text.c_str(), stdout);
    return 0;
}

// The numbers are long long because ParseInteger stores into that type. ParseRunOptions limits
// their ranges, which makes the narrower casts in Run lossless.
struct RunOptions {
    long long selector = 0;
    long long seed = 0;
    long long maxCommands = 100000;
    std::vector<int> answers;
};

// Status 0 when the options after the file are good; otherwise the usage error's status.
int ParseRunOptions(int argc, char** argv, RunOptions& options) {
    // Options come in name and value pairs after the file, which is argv[2]. The test for a value
    // precedes the test of the name, so a misspelled option in last place is reported as needing a
    // value.
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "snr run: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (option == "--selector") {
            ok = ParseInteger(value, -32768, 32767, options.selector);
        } else if (option == "--seed") {
            ok = ParseInteger(value, 0, 65535, options.seed);
        } else if (option == "--max-commands") {
            ok = ParseInteger(value, 1, 1000000000, options.maxCommands);
        } else if (option == "--answers") {
            // The items are appended, so a second --answers extends the list, while the other
            // options keep only their last value. An empty value adds nothing, and a trailing
            // comma adds no item: "1,2," gives 1 and 2.
            std::stringstream list(value);
            std::string item;
            while (ok && std::getline(list, item, ',')) {
                long long answer = 0;
                ok = ParseInteger(item.c_str(), -32768, 32767, answer);
                // A rejected item is stored too, but the loop then ends and the status below keeps
                // Run from using the list.
                options.answers.push_back(static_cast<int>(answer));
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
    return 0;
}

// The bits are rounded up to whole bytes and printed as two hex digits each: 9 bits give (9 + 7) /
// 8 = 2 bytes, so four digits. With no history the separating space is left out as well.
void PrintHistory(const TraceListener& listener) {
    std::string history;
    char hex[4];
    for (uint32_t i = 0; i < (listener.GetHistoryBits() + 7) / 8; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", listener.GetHistory()[i]);
        history += hex;
    }
    std::printf("-- history %u bits%s%s\n", listener.GetHistoryBits(), history.empty() ? "" : " ",
                history.c_str());
}

// Parses the options before loading the file, so a usage error returns 2 without reading the
// scenario. Then it drives the Scripter one story command at a time, with the listener collecting
// the printable lines.
int Run(int argc, char** argv) {
    if (argc < 3) {
        Usage(stderr);
        return 2;
    }
    RunOptions options;
    if (const int status = ParseRunOptions(argc, argv, options); status != 0) return status;
    const std::unique_ptr<Script> script = LoadScenario(argv[2]);
    if (!script) return 1;
    // The Scripter receives pointers to the listener and the script. Both are declared before it,
    // so they are destroyed after it.
    TraceListener listener(options.answers);
    Scripter scripter(&listener, script.get(), static_cast<short>(options.selector),
                      static_cast<unsigned short>(options.seed));
    // A scenario can loop without any story command; this many instructions without one is
    // taken as a hang.
    constexpr uint64_t kInstructionsPerCommand = 100000000;
    int status = 0;
    // Each successful Parse counts as one command. The exit flag is tested before the next call,
    // so nothing runs after an exit.
    for (long long n = 0; n < options.maxCommands && !listener.IsExited(); ++n) {
        if (!scripter.Parse(kInstructionsPerCommand)) {
            std::fprintf(stderr, "snr run: %llu instructions without a story command at 0x%x; stopped\n",
                         static_cast<unsigned long long>(kInstructionsPerCommand), scripter.GetRegs().pc);
            status = 1;
            break;
        }
        // Printing after each command shows the trace up to the point where a later one hangs.
        // Without the clearing, the next pass would print the same lines again.
        for (const std::string& line : listener.GetLines()) std::printf("%s\n", line.c_str());
        listener.ClearLines();
    }
    // Reaching the limit is a normal end and keeps status 0. A scenario that exits on exactly the
    // last allowed command does not get this message.
    if (!listener.IsExited() && status == 0)
        std::printf("-- stopped after %lld commands\n", options.maxCommands);
    // The history is printed for all three endings: exit, limit and hang.
    PrintHistory(listener);
    // A fault makes the run fail even if the loop itself ended normally.
    if (scripter.IsFaulted()) status = 1;
    return status;
}

// The actions share one convention: argv[2] is their first operand, and they return 0 for success,
// 1 for failed work and 2 for wrong usage.
int RunSnr(int argc, char** argv) {
    return RunAction(argc, argv, {{"build", Build}, {"dump", Dump}, {"run", Run}}, Usage);
}

}  // namespace
}  // namespace rinto::tool::snr

RINTO_TOOL_COMMAND(snr, "build, dump and run scenarios (.snr)", rinto::tool::snr::RunSnr);
