/*
 * Serves reads out of the caller's memory by copying bytes and advancing position_.
 */
#include "storage/MemoryInputStream.h"

#include <algorithm>
#include <cstring>

namespace rinto {

MemoryInputStream::MemoryInputStream(const void* data, u32 size)
    : data_(static_cast<const u8*>(data)), size_(data ? size : 0) {}

void MemoryInputStream::Seek(u32 pos) {
    position_ = std::min(pos, size_);
}

u32 MemoryInputStream::Read(void* dst, u32 len) {
    // position_ never passes size_, so this can't wrap; at the end it gives 0.
    const u32 bytes = std::min(len, size_ - position_);
    if (bytes > 0) std::memcpy(dst, data_ + position_, bytes);
    position_ += bytes;
    return bytes;
}

}  // namespace rinto
