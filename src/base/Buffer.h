// An owning byte block aligned to 256 bytes, for decoded resources and file images.
#pragma once

#include "base/Types.h"

namespace rinto {

class Buffer {
public:
    static constexpr u32 kAlignment = 256;

    // Empty: data is null, size and capacity are 0.
    Buffer() = default;
    // size = n (1 when n is 0, so that data is never null after a successful allocation);
    // capacity = n rounded up to a multiple of 256. The contents are not initialised. When the
    // allocation fails the buffer stays empty and a line is logged.
    explicit Buffer(u32 n);
    // As Buffer(n), then copies n bytes from src.
    Buffer(const void* src, u32 n);
    ~Buffer();

    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    // Takes the block and leaves the source empty.
    Buffer(Buffer&& other) noexcept;
    // Swaps, so the old block is freed with the source.
    Buffer& operator=(Buffer&& other) noexcept;

    bool IsEmpty() const { return data == nullptr; }

    // Owned by the buffer; the owner may lower size (never above capacity) after a short read.
    u8* data = nullptr;
    u32 size = 0;
    u32 capacity = 0;
};

}  // namespace rinto
