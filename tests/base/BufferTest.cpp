/*
 * Buffers of several sizes are built, copied into and moved, checking the size, capacity,
 * alignment and ownership each operation leaves behind. A failed allocation shows as an empty
 * buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/Buffer.h"

namespace rinto {
namespace {

TEST(BufferTest, SizesCapacityAndAlignment) {
    struct Case {
        u32 n;
        u32 size;
        u32 capacity;
    };
    // Capacity is the size rounded up to a multiple of 256, so 257 needs 512 and 100000 needs 391
    // blocks, 100096 bytes. A request for 0 is treated as 1, so it still yields a usable block.
    const Case cases[] = {
        {0, 1, 256}, {1, 1, 256}, {256, 256, 256}, {257, 257, 512}, {100000, 100000, 100096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        Buffer buffer(c.n);
        ASSERT_NE(buffer.data, nullptr);
        EXPECT_EQ(buffer.size, c.size);
        EXPECT_EQ(buffer.capacity, c.capacity);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data) % 256, 0u);
        // The whole capacity is usable (AddressSanitizer checks the bounds).
        std::memset(buffer.data, 0xA5, buffer.capacity);
    }
}

TEST(BufferTest, CopiesAndMoves) {
    const char text[] = "rinto";
    Buffer a(text, sizeof(text));
    EXPECT_STREQ(reinterpret_cast<const char*>(a.data), text);

    Buffer b(std::move(a));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(a.capacity, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data), text);

    // Move assignment swaps: the old block leaves with the source and is freed by it.
    Buffer c(10);
    // The old pointer is kept to show that the assignment hands it to the source, together with
    // its size of 10.
    u8* old = c.data;
    c = std::move(b);
    EXPECT_STREQ(reinterpret_cast<const char*>(c.data), text);
    EXPECT_EQ(b.data, old);
    EXPECT_EQ(b.size, 10u);
}

TEST(BufferTest, RefusesImpossibleSize) {
    // Rounded up to a multiple of 256 this size is 2 to the power 32, which no longer fits 32
    // bits. The result must be an empty buffer, not a tiny one from a wrapped capacity.
    Buffer buffer(0xFFFFFFFFu);
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.size, 0u);
}

}  // namespace
}  // namespace rinto
