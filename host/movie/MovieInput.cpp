/*
 * Presents one byte range of an open file to FFmpeg as a seekable stream of its own. Both Open
 * functions end in Adopt, and the constructor registers ReadPacket and Seek with the object itself
 * as their opaque pointer. Seek only records a position inside the range and marks the file as out
 * of place; the next ReadPacket turns it into a file offset, seeks, and later reads simply go on
 * from there. Position 0 for the demuxer is therefore offsetBytes_ in the file.
 */
#include "host/movie/MovieInput.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "host/Log.h"

namespace host {
namespace {

constexpr int kBufferBytes = 64 * 1024;

}  // namespace

std::unique_ptr<MovieInput> MovieInput::Open(const std::string& path, uint64_t offsetBytes,
                                             uint64_t sizeBytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Log("movie : cannot open %s (%s)", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    return Adopt(file, offsetBytes, sizeBytes);
}

// Measures the file by seeking to its end. If that fails the size stays 0: the input still opens,
// but its first read reports end of file. The file is left at its end; fileAtPosition_ starts
// false, so the first read seeks back.
std::unique_ptr<MovieInput> MovieInput::Open(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        Log("movie : cannot open %s (%s)", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    uint64_t size = 0;
    if (fseeko(file, 0, SEEK_END) == 0) {
        const off_t end = ftello(file);
        if (end > 0) size = static_cast<uint64_t>(end);
    }
    return Adopt(file, 0, size);
}

std::unique_ptr<MovieInput> MovieInput::Adopt(FILE* file, uint64_t offsetBytes, uint64_t sizeBytes) {
    if (!file) return nullptr;
    return std::unique_ptr<MovieInput>(new MovieInput(file, offsetBytes, sizeBytes));
}

MovieInput::MovieInput(FILE* file, uint64_t offsetBytes, uint64_t sizeBytes)
    : file_(file), offsetBytes_(offsetBytes), sizeBytes_(sizeBytes) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (!buffer) return;
    context_ = avio_alloc_context(buffer, kBufferBytes, 0, this, &MovieInput::ReadPacket, nullptr,
                                  &MovieInput::Seek);
    // The context takes over the buffer only when it was created; otherwise it is still ours to
    // free.
    if (!context_) av_free(buffer);
}

MovieInput::~MovieInput() {
    if (context_) {
        // The context may have replaced its buffer; free the one it holds now.
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }
    if (file_) std::fclose(file_);
}

int MovieInput::ReadPacket(void* opaque, uint8_t* buffer, int bytes) {
    auto* self = static_cast<MovieInput*>(opaque);
    if (bytes <= 0) return 0;
    // Seek may leave the position past the end, and the clamp keeps the unsigned subtraction from
    // wrapping: size 100 and position 130 give 100 - 100 = 0, the end of the range.
    const uint64_t left = self->sizeBytes_ - std::min(self->positionBytes_, self->sizeBytes_);
    if (left == 0) return AVERROR_EOF;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(bytes)));
    if (!self->fileAtPosition_) {
        const uint64_t target = self->offsetBytes_ + self->positionBytes_;
        // off_t is signed, so a larger target would turn negative in the cast.
        if (target > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) ||
            fseeko(self->file_, static_cast<off_t>(target), SEEK_SET) != 0) {
            return AVERROR(EIO);
        }
        self->fileAtPosition_ = true;
    }
    const size_t got = std::fread(buffer, 1, wanted, self->file_);
    self->positionBytes_ += got;
    if (got == 0) return std::ferror(self->file_) ? AVERROR(EIO) : AVERROR_EOF;
    return static_cast<int>(got);
}

int64_t MovieInput::Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MovieInput*>(opaque);
    const auto size =
        static_cast<int64_t>(std::min<uint64_t>(self->sizeBytes_, std::numeric_limits<int64_t>::max()));
    // A size query must leave the position alone, so it returns before anything is changed.
    if (whence & AVSEEK_SIZE) return size;
    int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<int64_t>(self->positionBytes_);
            break;
        case SEEK_END:
            base = size;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // The base is not negative, so only a positive offset can overflow.
    if ((offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) return AVERROR(EINVAL);
    const int64_t target = base + offset;
    // Past the end is allowed (reads then end at once); before the start is not.
    if (target < 0) return AVERROR(EINVAL);
    self->positionBytes_ = static_cast<uint64_t>(target);
    self->fileAtPosition_ = false;
    return target;
}

}  // namespace host
