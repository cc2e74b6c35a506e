// Runs rinto-tool subcommands in-process on files in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rinto::tool {

class CommandFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return (_folder / name).string(); }
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;
    // The exit status; the command's standard error goes to `errors`.
    int Run(const std::vector<std::string>& args);

    std::string errors;

private:
    std::filesystem::path _folder;
};

}  // namespace rinto::tool
