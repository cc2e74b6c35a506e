/*
 * Allocates blocks on 256-byte boundaries over plain malloc and ties their lifetime to one owner.
 * The sizing constructor rounds and allocates, the copying one delegates to it, and the destructor
 * hands the block back through the pointer stored in front of it. The three fields change
 * together, so a null data goes with zero size and capacity.
 */
#include "base/Buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "host/Log.h"

namespace rinto {
namespace {

// The allocator's own pointer sits in the word just before the aligned block, so freeing needs
// no side table.
u8* AllocateAligned(u32 capacity) {
    const u64 total = u64(capacity) + Buffer::kAlignment + sizeof(void*);
    void* raw = std::malloc(size_t(total));
    if (raw == nullptr) return nullptr;
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
    // Skipping the pointer word first leaves room for it below the result: first = 0x1008 gives
    // aligned = 0x1100.
    const uintptr_t aligned = (first + Buffer::kAlignment - 1) & ~uintptr_t(Buffer::kAlignment - 1);
    u8* data = reinterpret_cast<u8*>(aligned);
    std::memcpy(data - sizeof(void*), &raw, sizeof(void*));
    return data;
}

void FreeAligned(u8* data) {
    if (data == nullptr) return;
    void* raw = nullptr;
    std::memcpy(&raw, data - sizeof(void*), sizeof(void*));
    std::free(raw);
}

}  // namespace

Buffer::Buffer(u32 n) {
    // Computed in 64 bits so that rounding can't wrap: 257 gives 512, while 0xFFFFFF01 gives
    // 0x100000000 and is rejected below.
    const u64 rounded = n == 0 ? kAlignment : (u64(n) + kAlignment - 1) / kAlignment * kAlignment;
    if (rounded > 0xFFFFFFFFu) {
        host::Log("Buffer : size %u is too large\n", n);
        return;
    }
    data = AllocateAligned(u32(rounded));
    if (data == nullptr) {
        host::Log("Buffer : out of memory (%u bytes)\n", n);
        return;
    }
    size = n == 0 ? 1 : n;
    capacity = u32(rounded);
}

Buffer::Buffer(const void* src, u32 n) : Buffer(n) {
    if (data != nullptr && n != 0) std::memcpy(data, src, n);
}

Buffer::~Buffer() {
    FreeAligned(data);
}

Buffer::Buffer(Buffer&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      size(std::exchange(other.size, 0u)),
      capacity(std::exchange(other.capacity, 0u)) {}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
    std::swap(data, other.data);
    std::swap(size, other.size);
    std::swap(capacity, other.capacity);
    return *this;
}

}  // namespace rinto
