// Sequential reads for decoders (streamed sound). Streams are handed to their users as
// std::unique_ptr<InputStream>.
#pragma once

#include <cstdint>

namespace rinto {

class InputStream {
public:
    InputStream() = default;
    virtual ~InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    virtual void Close() = 0;
    virtual uint32_t Size() = 0;
    // True once the position has reached the size.
    virtual bool IsEOS() = 0;
    virtual void Seek(uint32_t pos) = 0;
    // Returns the bytes read; 0 at the end or on failure.
    virtual uint32_t Read(void* dst, uint32_t len) = 0;
};

}  // namespace rinto
