// Subcommands of rinto-tool register themselves, so each format's tool lives in its own file:
//
//   static int RunRom(int argc, char** argv);   // argv[0] is the subcommand's name
//   RINTO_TOOL_COMMAND(rom, "build, list, cat and extract .rom archives", RunRom);
//
// A subcommand returns the process exit status: 0 on success, 1 for bad input or a failed
// operation, 2 for a usage error.
#pragma once

#include <string>
#include <vector>

namespace rinto::tool {

using CommandFunction = int (*)(int argc, char** argv);

struct Command {
    const char* name;
    const char* summary;
    CommandFunction run;
};

// Sorted by name.
std::vector<Command> Commands();
// Null when no subcommand has that name. Tests run subcommands in-process through this.
const Command* FindCommand(const std::string& name);

struct CommandRegistration {
    CommandRegistration(const char* name, const char* summary, CommandFunction run);
};

}  // namespace rinto::tool

#define RINTO_TOOL_COMMAND(name, summary, function) \
    static ::rinto::tool::CommandRegistration rintoToolCommand_##name(#name, summary, function)
