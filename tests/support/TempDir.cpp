/*
 * Makes a uniquely named folder under the system's temporary directory and deletes it on
 * destruction.
 */
#include "TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace rinto::test {

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a directory from " << pattern;
        return;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // Empty when creation failed, leaving nothing to remove.
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace rinto::test
