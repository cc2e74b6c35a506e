// Runs rinto-tool subcommands in-process, as the tool's main would.
#pragma once

#include <string>
#include <vector>

namespace rinto::test {

// `args[0]` names the subcommand. The exit status, or -1 (and a test failure) when no subcommand
// has that name. Output goes where the subcommand writes it; capture it around the call.
int RunToolCommand(std::vector<std::string> args);

struct ToolStatusCase {
    std::vector<std::string> args;
    int status;
};

// Runs every case with standard error captured (and dropped) and expects its exit status; a
// failure names the case's arguments.
void ExpectToolStatuses(const std::vector<ToolStatusCase>& cases);

}  // namespace rinto::test
