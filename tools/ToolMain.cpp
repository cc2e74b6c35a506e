/*
 * The program's entry point: it answers help and version requests itself and passes everything
 * else to the registered subcommand, whose return value becomes the exit status. A missing or
 * unknown command gives status 2.
 */
#include <cstdio>
#include <string>

#include "ToolCommand.h"
#include "rinto/BuildConfig.h"

namespace {

void PrintHelp(FILE* out) {
    std::fprintf(out,
                 "usage: rinto-tool COMMAND [ARGS...]\n"
                 "       rinto-tool COMMAND --help\n\n"
                 "The content toolchain of rinto " RINTO_VERSION_STRING
                 ": a builder and an inspector for every file format the runtime reads.\n\n"
                 "commands:\n");
    for (const rinto::tool::Command& command : rinto::tool::Commands()) {
        std::fprintf(out, "  %-10s %s\n", command.name, command.summary);
    }
}

}  // namespace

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
    // Drops the program's own name: for "rinto-tool txa list a.txa" argc goes from 4 to 3, and the
    // subcommand sees "txa" as argv[0] and "list" as argv[1].
    if (const Command* command = FindCommand(name)) return command->run(argc - 1, argv + 1);
    std::fprintf(stderr, "rinto-tool: unknown command '%s' (see rinto-tool --help)\n", name.c_str());
    return 2;
}
