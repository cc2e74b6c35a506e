#include "ToolFiles.h"

#include <cstdio>

namespace rinto::tool {
namespace {

template <typename Bytes>
FileResult ReadInto(const std::string& path, Bytes* bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return FILE_CANNOT_OPEN;
    bytes->clear();
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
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
    if (std::fclose(file) != 0 || !ok) return FILE_CANNOT_WRITE;
    return FILE_OK;
}

}  // namespace rinto::tool
