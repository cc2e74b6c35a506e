// Whole-file reads and writes for rinto-tool subcommands, and the checks every input file passes
// before a subcommand looks inside: a path that is no readable file, an empty file or one that
// does not begin with its format's signature is refused in one line "PREFIX: …" naming the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/Types.h"

namespace host {
struct PngImage;
}  // namespace host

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

// The bytes a format's files begin with, and what to call such a file in a message.
struct Signature {
    const char* what;  // "an atlas"
    const char* bytes;
    size_t size;
};

// Prints "PREFIX: MESSAGE" and a line end to standard error.
void PrintError(const char* prefix, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Why a file a subcommand takes as input cannot be read ("no such file", "it is a folder", "it is
// empty"); empty when nothing is wrong with the path.
std::string InputPathProblem(const std::string& path);
// False after "PREFIX: cannot read 'PATH': PROBLEM" on standard error when there is a problem.
bool CheckInputPath(const char* prefix, const std::string& path);
// False after one line on standard error when the `size` bytes at `start` (the beginning of the
// file at `path`) are not `signature` or end inside it.
bool CheckSignature(const char* prefix, const std::string& path, const u8* start, size_t size,
                    const Signature& signature);
// CheckInputPath and CheckSignature on a file too large to read whole for them.
bool CheckInputFile(const char* prefix, const std::string& path, const Signature& signature);
// Reads such a file whole. False after one line on standard error when CheckInputPath refuses it,
// a read fails, or it does not begin with `signature` (when one is given).
bool ReadInput(const char* prefix, const std::string& path, std::vector<u8>* bytes,
               const Signature* signature = nullptr);
// Loads a PNG given as input; false after "PREFIX: cannot read the PNG 'PATH': REASON".
bool LoadPngInput(const char* prefix, const std::string& path, host::PngImage* image);

}  // namespace rinto::tool
