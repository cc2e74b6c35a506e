// Whole-file reads and writes for rinto-tool subcommands. Each subcommand prints its own message
// (with its own prefix), so these only say which step failed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/Types.h"

namespace rinto::tool {

enum FileResult {
    FILE_OK,
    FILE_CANNOT_OPEN,    // reading: the file does not open
    FILE_CANNOT_READ,    // reading: it opened, but a read failed (a folder, an I/O error)
    FILE_CANNOT_CREATE,  // writing: the file cannot be created
    FILE_CANNOT_WRITE,   // writing: a write or the final close failed
};

// "cannot open", "cannot read", "cannot create" or "cannot write"; empty for FILE_OK.
const char* FileResultText(FileResult result);
// True for FILE_OK; otherwise prints "PREFIX: cannot ... PATH" to stderr and returns false.
bool ReportFileResult(const char* prefix, FileResult result, const std::string& path);

// Replaces `bytes` with the file's contents.
FileResult ReadWholeFile(const std::string& path, std::vector<u8>* bytes);
FileResult ReadWholeFile(const std::string& path, std::string* bytes);
// Creates or truncates the file; `data` may be null when `size` is 0.
FileResult WriteWholeFile(const std::string& path, const void* data, size_t size);
inline FileResult WriteWholeFile(const std::string& path, const std::vector<u8>& bytes) {
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

}  // namespace rinto::tool
