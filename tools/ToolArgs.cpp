#include "ToolArgs.h"

namespace rinto::tool {

bool IsHelpOption(const std::string& arg) {
    return arg == "--help" || arg == "-h";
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

}  // namespace rinto::tool
