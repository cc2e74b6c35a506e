// The Ogg Vorbis decoder over an InputStream, through the vorbisfile interface (the fixed-point
// decoder when the build has it, the floating-point one otherwise). Streamed sounds decode with it
// and the content tools inspect files through it. One thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rinto {

class InputStream;

class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // `stream` is not owned; it must outlive the decoder, which closes it when it is done with
    // it (Close() or destruction). False when it holds no Vorbis stream.
    bool Open(InputStream* stream);
    void Close();
    bool IsOpen() const { return open_; }

    unsigned GetChannels() const;
    unsigned GetRate() const;
    // Frames in the whole file; 0 when unknown.
    uint64_t GetTotalFrames();
    std::vector<std::string> GetComments() const;
    // The decimal digits after the first comment that begins with `prefix` ("LOOPSTART=");
    // nothing when no comment does or no digit follows.
    std::optional<uint64_t> FindNumberComment(const char* prefix) const;

    bool Seek(uint64_t frame);
    uint64_t Tell();
    // Up to `bytes` of interleaved signed 16-bit little-endian samples: the count of bytes, 0 at
    // the end of the stream, negative on a decoding error.
    long Read(void* buffer, int bytes);

    // The decoder's stream callbacks.
    static size_t ReadEntry(void* ptr, size_t size, size_t count, void* source);
    static int SeekEntry(void* source, int64_t offset, int whence);
    static int CloseEntry(void* source);
    static long TellEntry(void* source);

private:
    struct State;
    std::unique_ptr<State> state_;
    InputStream* stream_ = nullptr;
    uint32_t position_ = 0;
    bool open_ = false;
};

}  // namespace rinto
