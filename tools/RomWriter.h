// Builds ROM2 archives (storage/RomFormat.h) for the tool, the tests and the benchmarks.
//
// Names are given in UTF-8 and stored in Shift-JIS with ASCII letters in lower case, entries
// sorted by byte order, directory blocks at multiples of 16 and file data aligned to the unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rinto::tool {

class RomWriter {
public:
    static constexpr uint32_t kDefaultUnitBytes = 16;

    RomWriter();
    ~RomWriter();
    RomWriter(const RomWriter&) = delete;
    RomWriter& operator=(const RomWriter&) = delete;

    // `path` is an absolute archive path in UTF-8 ("/bg/a.pic"); missing directories are added.
    // False, with `error` set, for a name Shift-JIS cannot hold, a name that folds onto one
    // already added, or a file where a directory is (or the reverse).
    bool AddFile(const std::string& path, std::vector<uint8_t> data, std::string& error);
    // The data is copied from `diskPath` when the archive is written; it must still be
    // `sizeBytes` long then.
    bool AddFileFromDisk(const std::string& path, const std::string& diskPath, uint64_t sizeBytes,
                         std::string& error);
    bool AddDirectory(const std::string& path, std::string& error);

    // Writes through a temporary file beside `outPath`, so a failed build leaves no archive.
    bool Write(const std::string& outPath, uint32_t unitBytes, std::string& error) const;

    // Every regular file under `directory`, with the folder structure. Symbolic links to
    // directories and special files are skipped with a line on standard error.
    bool AddTree(const std::string& directory, std::string& error);

    // One name component from UTF-8 to the stored form. False for an empty name, "." or "..", a
    // separator, a control character, invalid UTF-8 or a character Shift-JIS cannot hold.
    static bool ToStoredName(const std::string& utf8, std::string& stored, std::string& error);

private:
    struct Node;
    bool AddNode(const std::string& path, bool directory, std::string& error, Node** added);

    std::unique_ptr<Node> root_;
};

}  // namespace rinto::tool
