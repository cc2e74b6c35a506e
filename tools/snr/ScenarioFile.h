// Reading the inputs of the scenario tools: files read whole, and compiled scenarios checked
// before anything runs them. Every complaint is one line on standard error,
// "PATH: error: MESSAGE".
#pragma once

#include <memory>
#include <string>

namespace rinto {
class Script;
}

namespace rinto::tool::snr {

void FileError(const std::string& path, const std::string& message);

// False, after one line, for a folder or a file that cannot be read.
bool ReadInput(const std::string& path, std::string& bytes);

// A compiled scenario, read and checked: the compiler's magic and version in header words 0
// and 1, and every table whole. Null, after one line, for anything else.
std::unique_ptr<Script> LoadScenario(const std::string& path);

}  // namespace rinto::tool::snr
