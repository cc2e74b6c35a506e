/*
 * Moves whole files between disk and memory and turns the ways an input can be unusable into one
 * line on standard error. The plain reads and writes return a FileResult and print nothing; the
 * Check, Load and ReadInput functions print the reason themselves and return false, so their
 * callers just stop. Input checks run from the path to the content: InputPathProblem asks the file
 * system, then the file is read, then CheckSignature compares its first bytes.
 */
#include "ToolFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "ReaderLog.h"
#include "host/PngImage.h"

namespace rinto::tool {
namespace {

// Reads in chunks until fread returns nothing instead of asking for the size first, so pipes and
// devices work too. `bytes` is untouched when the file does not open and holds what was read so
// far when a read fails.
template <typename Bytes>
FileResult ReadInto(const std::string& path, Bytes* bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return FILE_CANNOT_OPEN;
    bytes->clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before fclose.
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok ? FILE_OK : FILE_CANNOT_READ;
}

}  // namespace

const char* FileResultText(FileResult result) {
    switch (result) {
        case FILE_CANNOT_OPEN:
            return "cannot open";
        case FILE_CANNOT_READ:
            return "cannot read";
        case FILE_CANNOT_CREATE:
            return "cannot create";
        case FILE_CANNOT_WRITE:
            return "cannot write";
        default:
            return "";
    }
}

bool ReportFileResult(const char* prefix, FileResult result, const std::string& path) {
    if (result == FILE_OK) return true;
    std::fprintf(stderr, "%s: %s %s\n", prefix, FileResultText(result), path.c_str());
    return false;
}

FileResult ReadWholeFile(const std::string& path, std::vector<u8>* bytes) {
    return ReadInto(path, bytes);
}

FileResult ReadWholeFile(const std::string& path, std::string* bytes) {
    return ReadInto(path, bytes);
}

FileResult WriteWholeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return FILE_CANNOT_CREATE;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose stands first in the condition so that the file is closed after a short write as well.
    // It also flushes buffered data, so a full disk may show up only here.
    if (std::fclose(file) != 0 || !ok) return FILE_CANNOT_WRITE;
    return FILE_OK;
}

void PrintError(const char* prefix, const char* format, ...) {
    std::fprintf(stderr, "%s: ", prefix);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

std::string InputPathProblem(const std::string& path) {
    struct stat status = {};
    // stat follows symbolic links, so a link is judged by its target and a dangling one counts as
    // "no such file".
    if (stat(path.c_str(), &status) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(status.st_mode)) return "it is a folder";
    // Pipes and devices report no size; they are read to their end.
    if (S_ISREG(status.st_mode) && status.st_size == 0) return "it is empty";
    return {};
}

bool CheckInputPath(const char* prefix, const std::string& path) {
    const std::string problem = InputPathProblem(path);
    if (problem.empty()) return true;
    PrintError(prefix, "cannot read '%s': %s", path.c_str(), problem.c_str());
    return false;
}

bool LoadPngInput(const char* prefix, const std::string& path, host::PngImage* image) {
    std::string problem = InputPathProblem(path);
    if (problem.empty()) {
        // The log has to exist before Load runs: the first line it holds afterwards is the reason
        // printed, with a fixed text when it holds none.
        ReaderLog log;
        if (host::PngImage::Load(path, image)) return true;
        problem = log.FirstLine();
        if (problem.empty()) problem = "it does not decode";
    }
    PrintError(prefix, "cannot read the PNG '%s': %s", path.c_str(), problem.c_str());
    return false;
}

bool CheckSignature(const char* prefix, const std::string& path, const u8* start, size_t size,
                    const Signature& signature) {
    // Compares only the bytes both sides have, so a short file with a wrong start is reported as
    // the wrong kind and not as cut off. With a 4-byte signature and a file of 2 matching bytes, 2
    // bytes compare equal, and the test below then reports the cut after 2 bytes.
    const size_t compared = std::min(size, signature.size);
    if (std::memcmp(start, signature.bytes, compared) != 0) {
        // Signatures may end in NUL padding, which is no part of the name.
        PrintError(prefix, "'%s' is not %s: it does not begin with \"%s\"", path.c_str(), signature.what,
                   std::string(signature.bytes, strnlen(signature.bytes, signature.size)).c_str());
        return false;
    }
    if (compared < signature.size) {
        PrintError(prefix, "'%s' is cut off: it ends inside its signature, after %zu bytes", path.c_str(),
                   size);
        return false;
    }
    return true;
}

bool CheckInputFile(const char* prefix, const std::string& path, const Signature& signature) {
    if (!CheckInputPath(prefix, path)) return false;
    // The path check does not look at permissions, so opening can still fail here.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        PrintError(prefix, "cannot read '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // Reads no more than the signature's length. `got` may be smaller, and CheckSignature then
    // sees only the bytes that arrived.
    std::vector<u8> start(signature.size);
    const size_t got = std::fread(start.data(), 1, start.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        PrintError(prefix, "cannot read '%s'", path.c_str());
        return false;
    }
    return CheckSignature(prefix, path, start.data(), got, signature);
}

bool ReadInput(const char* prefix, const std::string& path, std::vector<u8>* bytes,
               const Signature* signature) {
    if (!CheckInputPath(prefix, path)) return false;
    if (const FileResult result = ReadWholeFile(path, bytes); result != FILE_OK) {
        PrintError(prefix, "%s '%s'", FileResultText(result), path.c_str());
        return false;
    }
    // InputPathProblem finds an empty regular file by its size; a pipe that delivers nothing is
    // noticed only after reading.
    if (bytes->empty()) {
        PrintError(prefix, "cannot read '%s': it is empty", path.c_str());
        return false;
    }
    return !signature || CheckSignature(prefix, path, bytes->data(), bytes->size(), *signature);
}

}  // namespace rinto::tool
