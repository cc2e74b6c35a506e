/*
 * Checks that system values grow on demand, read as zero where nothing is stored, and survive a
 * round trip through a bit stream.
 */
#include <gtest/gtest.h>

#include "SaveFixtures.h"
#include "base/BitStream.h"
#include "save/SystemData.h"

namespace rinto {
namespace {

// Sizes are multiples of 64: index 300 needs 301 values and gets 320. The largest size is 65472,
// or 1023 steps, so index 65472 is refused and nothing is allocated.
TEST(SystemDataTest, SetValueGrowsInSteps) {
    struct Case {
        int index;
        bool stored;
        size_t size;
    } cases[] = {
        {0, true, 64},        {63, true, 64},    {64, true, 128}, {300, true, 320},
        {65471, true, 65472}, {65472, false, 0}, {-1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        SystemData system;
        EXPECT_EQ(system.SetValue(c.index, 5), c.stored);
        EXPECT_EQ(system.values.size(), c.size);
        EXPECT_EQ(system.GetValue(c.index), c.stored ? 5 : 0);
        if (c.index > 0) {
            EXPECT_EQ(system.GetValue(c.index - 1), 0);
        }
        EXPECT_EQ(system.GetValue(c.index + 1000000), 0);
    }
    SystemData system;
    system.SetValue(300, 5);
    system.SetValue(2, -7);
    EXPECT_EQ(system.values.size(), 320u) << "an index inside does not grow";
    EXPECT_EQ(system.GetValue(2), -7);
    system.Reset();
    EXPECT_TRUE(system.values.empty());
}

TEST(SystemDataTest, SerialisesAlignedSignedValues) {
    SystemData system;
    system.values = {1, -2};
    std::vector<u8> bytes;
    BitStream stream(&bytes, 3);  // not on a byte: the record aligns first
    ASSERT_TRUE(system.Serialize(stream));
    // Three bits are padded to 8, then come 16 bits of count and two values of 16 bits. In the hex
    // below, the first byte is the skipped one and 0002 is the count.
    EXPECT_EQ(stream.GetOffset(), 8u + 48u);
    EXPECT_EQ(test::ToHex(bytes, 7),
              "000002"
              "0001"
              "fffe");

    SystemData read;
    BitStream in(&bytes, 3);
    ASSERT_TRUE(read.Deserialize(in, 1));
    EXPECT_EQ(read, system);
}

}  // namespace
}  // namespace rinto
