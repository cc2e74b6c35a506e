// Shared by the save tests: byte helpers, a temporary directory and a save record that uses
// every field.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto {
class SaveData;
}

namespace rinto::test {

std::string ToHex(const std::vector<u8>& bytes, size_t count = std::string::npos);
std::vector<u8> FromHex(const std::string& hex);

// A file image around any plaintext, built from the format's parts (for versions and contents
// the writer never produces).
std::vector<u8> ImageOf(const std::vector<u8>& plain, const std::array<u8, 16>& key);

std::vector<u8> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<u8>& bytes);
bool FileExists(const std::string& path);

// A fresh directory under the system's temporary directory, removed with its files.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Every field away from its default: names, counters, system values, each flag set, the
// configuration, `last` and `usedSlots` slots (spread over the hundred) with histories of
// `historyBytes` bytes.
SaveData FilledSaveData(int usedSlots = 7, size_t historyBytes = 300);

}  // namespace rinto::test
