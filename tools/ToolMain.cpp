#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCommand.h"
#include "rinto/BuildConfig.h"

namespace rinto::tool {
namespace {

std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool COMMAND [ARGS...]\n"
                 "       rinto-tool COMMAND --help\n\n"
                 "The content toolchain of rinto " RINTO_VERSION_STRING
                 ": a builder and an inspector for every file format the runtime reads.\n\n"
                 "commands:\n");
    for (const Command& command : Commands()) std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* summary, CommandFunction run) {
    Registry().push_back({name, summary, run});
}

std::vector<Command> Commands() {
    std::vector<Command> sorted = Registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    return sorted;
}

}  // namespace rinto::tool

int main(int argc, char** argv) {
    using namespace rinto::tool;
    if (argc < 2) {
        PrintHelp(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp(stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("rinto-tool %s\n", RINTO_VERSION_STRING);
        return 0;
    }
    for (const Command& command : Commands()) {
        if (name == command.name) return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "rinto-tool: unknown command '%s' (see rinto-tool --help)\n", name.c_str());
    return 2;
}
