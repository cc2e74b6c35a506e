// A stream over bytes the caller owns and keeps alive for the stream's lifetime. One thread at a
// time.
#pragma once

#include "base/Types.h"
#include "storage/InputStream.h"

namespace rinto {

class MemoryInputStream : public InputStream {
public:
    MemoryInputStream(const void* data, u32 size);

    void Close() override {}
    u32 Size() override { return size_; }
    bool IsEOS() override { return position_ >= size_; }
    // Clamps to the size.
    void Seek(u32 pos) override;
    u32 Read(void* dst, u32 len) override;

private:
    const u8* data_;
    u32 size_;
    u32 position_ = 0;
};

}  // namespace rinto
