/*
 * Checks how script decisions are packed into a bit stream, and how the attribute text of a choice
 * gives an ending number. Entries carry no mark of their kind, so they must be read with the same
 * sequence of calls that wrote them.
 */
#include <gtest/gtest.h>

#include "base/BitStream.h"
#include "script/BranchHistory.h"
#include "script/SelectAttr.h"

namespace rinto {
namespace {

struct Entry {
    bool select;
    int value;
    uint32_t bits;
};

// System values 0 and 1 take a set flag and one bit; others take a clear flag and 16 bits, 17 in
// all. Choices take four bits, so 15 is the largest tested.
TEST(BranchHistory, EntriesReadBackInBitExactSizes) {
    const Entry entries[] = {
        {false, 0, 2}, {false, 1, 2},      {false, 2, 17},      {false, -1, 17}, {true, 0, 4},
        {true, 15, 4}, {false, 32767, 17}, {false, -32768, 17}, {true, 7, 4},
    };
    std::vector<uint8_t> bytes;
    BitStream writer(&bytes, 0);
    BranchHistory out(writer);
    for (const Entry& e : entries) {
        const uint32_t before = writer.GetOffset();
        if (e.select)
            out.WriteSelectItem(e.value);
        else
            out.WriteSystemValue(e.value);
        EXPECT_EQ(writer.GetOffset() - before, e.bits) << "value " << e.value;
    }
    const uint32_t end = writer.GetOffset();
    BitStream reader(&bytes, 0);
    BranchHistory in(reader);
    for (const Entry& e : entries) {
        EXPECT_EQ(e.select ? in.ReadSelectItem() : in.ReadSystemValue(), e.value);
    }
    EXPECT_EQ(reader.GetOffset(), end);
    // Past the written entries the stream reads zeros.
    EXPECT_EQ(in.ReadSystemValue(), 0);
    EXPECT_EQ(in.ReadSelectItem(), 0);
}

TEST(BranchHistory, ShortFormLayout) {
    std::vector<uint8_t> bytes;
    BitStream stream(&bytes, 0);
    BranchHistory history(stream);
    history.WriteSystemValue(1);  // 11
    history.WriteSystemValue(0);  // 10
    history.WriteSelectItem(9);   // 1001
    // Bits fill a byte from the top: 11, 10 and 1001 give 1110 1001.
    EXPECT_EQ(bytes[0], 0xE9);
}

// The last known value wins; an unknown one leaves the earlier result.
TEST(SelectAttr, ParsesTheEndingKey) {
    const struct {
        const char* text;
        int ending;
    } cases[] = {
        {"", 0},
        {"ed=bad", 3},
        {"ed=gendai", 1},
        {"ed=morevi", 2},
        {"ed=bad&ed=gendai", 1},
        {"ed=gendai&ed=unknown", 1},
        {"x=bad", 0},
        {"ed", 0},
        {"ed=", 0},
        {"&&ed=bad&", 3},
        {"foo=1&ed=morevi&bar", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSelectAttr(c.text).ending, c.ending) << c.text;
}

}  // namespace
}  // namespace rinto
