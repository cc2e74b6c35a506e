// Sequential reads for decoders (streamed sound). Streams are handed to their users as
// std::unique_ptr<InputStream>.
#pragma once

#include "base/Types.h"

namespace rinto {

class InputStream {
public:
    InputStream() = default;
    virtual ~InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    virtual void Close() = 0;
    virtual u32 Size() = 0;
    // True once the position has reached the size.
    virtual bool IsEOS() = 0;
    virtual void Seek(u32 pos) = 0;
    // Returns the bytes read; 0 at the end or on failure.
    virtual u32 Read(void* dst, u32 len) = 0;
};

}  // namespace rinto
