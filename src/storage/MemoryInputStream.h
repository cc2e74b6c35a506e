// A stream over bytes the caller owns and keeps alive for the stream's lifetime.
#pragma once

#include <cstdint>

#include "storage/InputStream.h"

namespace rinto {

class MemoryInputStream : public InputStream {
public:
    MemoryInputStream(const void* data, uint32_t size);

    void Close() override {}
    uint32_t Size() override { return size_; }
    bool IsEOS() override { return position_ >= size_; }
    // Clamps to the size.
    void Seek(uint32_t pos) override;
    uint32_t Read(void* dst, uint32_t len) override;

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t position_ = 0;
};

}  // namespace rinto
