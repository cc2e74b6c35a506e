// A fresh directory per use, removed with everything in it at the end. CTest runs the cases of a
// suite as parallel processes, so a fixed name under /tmp would be shared between them.
#pragma once

#include <filesystem>
#include <string>

namespace rinto::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "rinto-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

private:
    std::filesystem::path path_;
};

}  // namespace rinto::test
