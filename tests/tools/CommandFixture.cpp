#include "CommandFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ToolCommand.h"

namespace rinto::tool {

void CommandFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rinto-tool-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
}

void CommandFixture::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}

void CommandFixture::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string CommandFixture::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CommandFixture::Run(const std::vector<std::string>& args) {
    const Command* command = FindCommand(args.at(0));
    if (command == nullptr) {
        ADD_FAILURE() << "no command " << args[0];
        return -1;
    }
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status = command->run(int(args.size()), argv.data());
    errors = testing::internal::GetCapturedStderr();
    return status;
}

}  // namespace rinto::tool
