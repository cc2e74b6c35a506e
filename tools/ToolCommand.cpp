/*
 * Keeps the subcommands in one list, filled by the constructors of static CommandRegistration
 * objects and read by the lookup and the sorted listing.
 */
#include "ToolCommand.h"

#include <algorithm>
#include <cstring>

namespace rinto::tool {
namespace {

// Built on first use, so registrations in other source files work whatever order static objects
// are initialised in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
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

const Command* FindCommand(const std::string& name) {
    for (const Command& command : Registry()) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

}  // namespace rinto::tool
