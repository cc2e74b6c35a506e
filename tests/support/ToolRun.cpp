/*
 * Looks up a subcommand by its first argument and calls its function directly with a main-style
 * argv, so tests get the exit status as a plain return value.
 */
#include "ToolRun.h"

#include <gtest/gtest.h>

#include "ToolCommand.h"

namespace rinto::test {

int RunToolCommand(std::vector<std::string> args) {
    const tool::Command* command = tool::FindCommand(args.empty() ? std::string() : args[0]);
    if (command == nullptr) {
        ADD_FAILURE() << "no command " << (args.empty() ? std::string("(none)") : args[0]);
        return -1;
    }
    // The pointers lead into `args`, this function's own copy, which must outlive the call.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // argv[argc] is null, as for main.
    argv.push_back(nullptr);
    return command->run(static_cast<int>(args.size()), argv.data());
}

void ExpectToolStatuses(const std::vector<ToolStatusCase>& cases) {
    testing::internal::CaptureStderr();
    for (const ToolStatusCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(RunToolCommand(c.args), c.status);
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace rinto::test
