/*
 * Turns command-line text into actions and numbers for the subcommands. RunAction picks a handler
 * by argv[1], and the parsers only return false on bad text, so the message is left to the caller.
 */
#include "ToolArgs.h"

#include <cstdlib>

namespace rinto::tool {

bool IsHelpOption(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

bool ParseInteger(const char* text, long long lo, long long hi, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 0);
    return end && end != text && *end == '\0' && value >= lo && value <= hi;
}

int RunAction(int argc, char** argv, std::initializer_list<Action> actions, UsagePrinter printUsage) {
    const std::string name = argc >= 2 ? argv[1] : "";
    for (const Action& action : actions) {
        if (name == action.name) return action.run(argc, argv);
    }
    if (IsHelpOption(name)) {
        printUsage(stdout);
        return 0;
    }
    printUsage(stderr);
    return 2;
}

bool ParseSize(const std::string& text, unsigned* width, unsigned* height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x);
    const std::string h = text.substr(x + 1);
    auto parse = [](const std::string& s, unsigned* value) {
        // Digits only refuses the signs and spaces strtoul would accept, and five digits cannot
        // overflow it. "64x32" gives 64 and 32; "64x32x1" fails because the height text is "32x1".
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        const unsigned long v = std::strtoul(s.c_str(), nullptr, 10);
        if (v < 1 || v > 65535) return false;
        *value = unsigned(v);
        return true;
    };
    // When only the height is bad, *width has already been set.
    return parse(w, width) && parse(h, height);
}

}  // namespace rinto::tool
