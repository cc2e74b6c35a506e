// The bytes of one movie for the decoder: a range of a file (a movie inside an archive, or a
// whole file), read through an FFmpeg I/O context of our own so that the demuxer never sees
// anything outside the range. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct AVIOContext;

namespace host {

class MovieInput {
public:
    // Reads `sizeBytes` bytes of `path` from `offsetBytes` on. Null, with a log line, when the
    // file does not open. A range that runs past the end of the file simply ends early.
    static std::unique_ptr<MovieInput> Open(const std::string& path, uint64_t offsetBytes,
                                            uint64_t sizeBytes);
    // The whole file.
    static std::unique_ptr<MovieInput> Open(const std::string& path);
    // Takes ownership of `file` (an fmemopen stream, for instance). Null when `file` is null.
    static std::unique_ptr<MovieInput> Adopt(FILE* file, uint64_t offsetBytes, uint64_t sizeBytes);

    ~MovieInput();
    MovieInput(const MovieInput&) = delete;
    MovieInput& operator=(const MovieInput&) = delete;

    // Owned by the input; null when it could not be allocated.
    AVIOContext* Context() const { return context_; }
    uint64_t SizeBytes() const { return sizeBytes_; }

private:
    MovieInput(FILE* file, uint64_t offsetBytes, uint64_t sizeBytes);
    static int ReadPacket(void* opaque, uint8_t* buffer, int bytes);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    FILE* file_ = nullptr;
    const uint64_t offsetBytes_;
    const uint64_t sizeBytes_;
    // Position inside the range; the file's own position follows it lazily.
    uint64_t positionBytes_ = 0;
    bool fileAtPosition_ = false;
    AVIOContext* context_ = nullptr;
};

}  // namespace host
