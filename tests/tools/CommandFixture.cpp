/*
 * Gives each test its own folder: SetUp creates it, the file helpers and Path resolve names inside
 * it, and TearDown deletes it.
 */
#include "CommandFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "support/ToolRun.h"

namespace rinto::tool {

void CommandFixture::SetUp() {
    // mkdtemp replaces the six X's in place, so `pattern` holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "rinto-tool-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
}

void CommandFixture::TearDown() {
    // With an error code, a failed removal doesn't throw out of TearDown.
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
    testing::internal::CaptureStderr();
    const int status = test::RunToolCommand(args);
    // Replaces the previous run's text.
    errors = testing::internal::GetCapturedStderr();
    return status;
}

}  // namespace rinto::tool
