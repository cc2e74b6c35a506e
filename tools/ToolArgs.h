// Argument handling that rinto-tool subcommands share, so --help, -h and usage errors behave
// the same in every one.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

#include "ToolCommand.h"

namespace rinto::tool {

// Prints a subcommand's usage text to `out`.
using UsagePrinter = void (*)(FILE* out);

struct Action {
    const char* name;
    CommandFunction run;  // gets the subcommand's argc and argv unchanged
};

// "--help" or "-h".
bool IsHelpOption(const std::string& arg);

// A whole decimal, hexadecimal (0x) or octal number in lo ... hi, with nothing after it.
bool ParseInteger(const char* text, long long lo, long long hi, long long& value);

// "WxH" with each side 1 to 65535.
bool ParseSize(const std::string& text, unsigned* width, unsigned* height);

// Runs the action argv[1] names. Otherwise: for --help or -h the usage on standard output and
// status 0; for anything else, or nothing, the usage on standard error and status 2.
int RunAction(int argc, char** argv, std::initializer_list<Action> actions, UsagePrinter printUsage);

}  // namespace rinto::tool
