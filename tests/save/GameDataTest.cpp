/*
 * Checks the record of one saved game: a single bit when unused, otherwise a packed time followed
 * by whole-byte fields and a history with its length in front. Writing and reading must start at
 * the same bit, because the packed part follows directly on whatever came before.
 */
#include <gtest/gtest.h>

#include "SaveFixtures.h"
#include "base/BitStream.h"
#include "save/GameData.h"
#include "save/RTC.h"

namespace rinto {
namespace {

TEST(GameDataTest, UnusedRecordIsOneBit) {
    GameData unused;
    // The history must not reach the stream: only the used bit, 0, is written. Reading that bit
    // back also has to clear the fields set beforehand in the target.
    unused.history = {1, 2, 3};  // not written for an unused record
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    ASSERT_TRUE(unused.Serialize(stream));
    EXPECT_EQ(stream.GetOffset(), 1u);
    EXPECT_EQ(bytes[0], 0);

    GameData read;
    read.used = true;
    read.position = 9;
    BitStream in(&bytes, 0);
    ASSERT_TRUE(read.Deserialize(in, 1));
    EXPECT_EQ(in.GetOffset(), 1u);
    EXPECT_EQ(read, GameData()) << "an unused record reads back reset";
}

TEST(GameDataTest, UsedRecordLayoutAlignsAfterTheTime) {
    GameData game;
    game.used = true;
    game.year = 16;
    game.month = 5;
    game.day = 31;
    game.hour = 23;
    game.minute = 59;
    game.selector = -2;
    game.seed = 0xBEEF;
    game.position = 0x01020304;
    game.history = {0xAA, 0x55};
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    stream.WriteInt(3, 0b101);  // whatever came before, kept
    ASSERT_TRUE(game.Serialize(stream));
    EXPECT_EQ(stream.GetOffset(), 128u);
    // The three bits 101, the used bit, then 8 bits of year, 4 of month, 5 of day, 5 of hour and 6
    // of minute make 32 bits: b105fdfb. The selector -2 is fffe in two's complement, and the
    // history length 0002 stands before its bytes.
    EXPECT_EQ(test::ToHex(bytes, 16),
              "b105fdfb"
              "fffe"
              "beef"
              "01020304"
              "0002"
              "aa55");

    GameData read;
    BitStream in(&bytes, 3);
    ASSERT_TRUE(read.Deserialize(in, 1));
    EXPECT_EQ(in.GetOffset(), 128u);
    EXPECT_EQ(read, game);
    EXPECT_EQ(read.selector, -2) << "the selector is signed";
}

TEST(GameDataTest, HistoryLengthIsBoundedByItsField) {
    GameData game;
    game.used = true;
    game.history.assign(GameData::kMaxHistoryBytes, 0x5A);
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    ASSERT_TRUE(game.Serialize(stream));
    GameData read;
    BitStream in(&bytes, 0);
    read.Deserialize(in, 1);
    EXPECT_EQ(read.history, game.history);

    // One byte over the limit has to fail as a whole; a length of 65536 cut to 16 bits would read
    // back as 0.
    game.history.push_back(0);
    BitStream again(&bytes, 0);
    EXPECT_FALSE(game.Serialize(again)) << "a 16-bit length would wrap and misalign the rest";
}

TEST(GameDataTest, SetTimeKeepsYearModulo256) {
    // What is stored is the year counted from 2000, modulo 256: 2016 gives 16, 2256 wraps to 0
    // like 2000, and 1999 is -1 and becomes 255. Seconds have no place in the record.
    struct Case {
        u16 year;
        u8 stored;
    } cases[] = {{2016, 16}, {2000, 0}, {2255, 255}, {2256, 0}, {1999, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE("year " + std::to_string(c.year));
        RTC time;
        time.year = c.year;
        time.month = 12;
        time.day = 24;
        time.hour = 18;
        time.minute = 30;
        time.second = 45;
        GameData game;
        game.SetTime(time);
        EXPECT_EQ(game.year, c.stored);
        EXPECT_EQ(game.month, 12);
        EXPECT_EQ(game.day, 24);
        EXPECT_EQ(game.hour, 18);
        EXPECT_EQ(game.minute, 30);
        EXPECT_FALSE(game.used) << "stamping a time does not make a record used";
    }
}

}  // namespace
}  // namespace rinto
