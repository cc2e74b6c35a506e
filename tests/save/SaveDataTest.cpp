/*
 * Checks the save record's bit stream form without any file or encipherment around it. Records are
 * serialised into a byte vector, read back and compared, both as values and as bytes. Further
 * tests pin the header's exact bits, the effect of the version byte, reading beyond the end of the
 * data and the limits at which Serialize refuses a record. Settings that a test overrides are
 * reset after it, because a new SaveData takes its default names from them.
 */
#include <gtest/gtest.h>

#include "SaveFixtures.h"
#include "base/BitStream.h"
#include "base/Settings.h"
#include "save/SaveData.h"

namespace rinto {
namespace {

// Uses EXPECT rather than ASSERT because GoogleTest's fatal assertions cannot be used in a
// function that returns a value.
std::vector<u8> Serialised(const SaveData& data) {
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    EXPECT_TRUE(data.Serialize(stream));
    return bytes;
}

class SaveDataTest : public ::testing::Test {
protected:
    void TearDown() override { Settings::ResetOverrides(); }
};

TEST_F(SaveDataTest, DefaultsComeFromTheSettings) {
    EXPECT_FALSE(SaveData::defaultName[0].empty());
    EXPECT_FALSE(SaveData::defaultName[1].empty());
    Settings::Override("default-family-name", "山田");
    Settings::Override("default-given-name", "花子");
    // Constructed after the overrides on purpose: the names are taken from the settings when the
    // record is made.
    SaveData data;
    EXPECT_EQ(data.names[0], "山田");
    EXPECT_EQ(data.names[1], "花子");
    EXPECT_EQ(data.lastSlot, 0);
    EXPECT_EQ(data.playTime, 0u);
    EXPECT_TRUE(data.system.values.empty());
    EXPECT_EQ(data.achieve, AchieveData());
    EXPECT_EQ(data.config, ConfigData());
    for (const GameData& slot : data.slots) EXPECT_FALSE(slot.used);

    // The filled record differs from the defaults, so a field that Reset forgets shows up in the
    // comparison.
    data = test::FilledSaveData();
    data.Reset();
    EXPECT_EQ(data, SaveData());
}

TEST_F(SaveDataTest, HeaderLayout) {
    SaveData data;
    data.names[0] = "ab";
    data.names[1] = "";
    data.lastSlot = 99;
    data.playTime = 0x12345678;
    data.spare = 7;
    data.system.values = {1, -2};
    const std::vector<u8> bytes = Serialised(data);
    EXPECT_EQ(bytes.size(), 1024u) << "the stream's buffer grows in whole kilobytes";
    // Fields are packed most significant bit first without byte alignment. lastSlot 99 takes seven
    // bits, 1100011, and with the first bit of playTime makes c6. The rest of playTime is
    // therefore shifted left by one bit, 12345678 showing as 2468acf0, and spare 7 shows as 0e.
    // The system values follow as a 16-bit count and 16-bit two's complement numbers, so -2 is
    // fffe.
    EXPECT_EQ(test::ToHex(bytes, 24),
              "01"
              "02"
              "6162"
              "00"
              "c62468acf00000000e00000000"
              "0002"
              "0001"
              "fffe");
}

TEST_F(SaveDataTest, RoundTripsEveryFieldAndBytes) {
    const SaveData data = test::FilledSaveData();
    std::vector<u8> bytes = Serialised(data);
    const std::vector<u8> original = bytes;
    BitStream in(&bytes, 0);
    SaveData read;
    ASSERT_TRUE(read.Deserialize(in));
    // The fields are compared one at a time before the whole record, so that a failure names the
    // field.
    EXPECT_EQ(read.names[0], data.names[0]);
    EXPECT_EQ(read.names[1], data.names[1]);
    EXPECT_EQ(read.lastSlot, data.lastSlot);
    EXPECT_EQ(read.playTime, data.playTime);
    EXPECT_EQ(read.spare, data.spare);
    EXPECT_EQ(read.system, data.system);
    EXPECT_EQ(read.achieve, data.achieve);
    EXPECT_EQ(read.config, data.config);
    EXPECT_EQ(read.last, data.last);
    for (int i = 0; i < SaveData::kSlotCount; ++i) EXPECT_EQ(read.slots[i], data.slots[i]) << "slot " << i;
    EXPECT_EQ(read, data);
    EXPECT_EQ(Serialised(read), original);
}

// The version byte decides: 0 is an old record that starts over with defaults, above 1 is one
// this build cannot read and nothing is taken.
TEST_F(SaveDataTest, Versions) {
    std::vector<u8> bytes = Serialised(test::FilledSaveData());
    struct Case {
        u8 version;
        bool accepted;
        bool defaults;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}, {255, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        bytes[0] = c.version;
        // This starting record differs from both the defaults and the serialised one, so the three
        // outcomes (reset, read, untouched) can be told apart.
        SaveData read = test::FilledSaveData(1, 3);
        const SaveData before = read;
        BitStream in(&bytes, 0);
        EXPECT_EQ(read.Deserialize(in), c.accepted);
        if (c.defaults) {
            EXPECT_EQ(read, SaveData());
        } else if (c.accepted) {
            EXPECT_EQ(read, test::FilledSaveData());
        } else {
            EXPECT_EQ(read, before) << "nothing taken";
        }
    }
}

TEST_F(SaveDataTest, FieldsPastTheEndReadAsZero) {
    std::vector<u8> bytes = {1};  // a version and nothing else
    BitStream in(&bytes, 0);
    SaveData read;
    ASSERT_TRUE(read.Deserialize(in));
    // With version 1 the zeros that are read count as data: a name of length 0 replaces the
    // default name. The stream without a buffer below yields the same zeros, but there the version
    // is zero too, so the defaults return.
    EXPECT_EQ(read.names[0], "");
    EXPECT_EQ(read.config.bgmVolume, 0);
    EXPECT_EQ(read.config.voiceMask, 0u);
    EXPECT_FALSE(read.last.used);

    BitStream empty;  // no buffer at all: every read is zero, version 0
    SaveData fromNothing = test::FilledSaveData(1, 1);
    ASSERT_TRUE(fromNothing.Deserialize(empty));
    EXPECT_EQ(fromNothing, SaveData());
}

TEST_F(SaveDataTest, RefusesWhatTheFormatCannotHold) {
    // Each row changes one thing in a default record, with pairs on either side of a limit: a
    // name's length is stored in one byte, so 255 fits and 256 does not, and lastSlot has seven
    // bits, so 127 fits and 128 does not. Slot 99 is the last one, so its refusal must still reach
    // the result of Serialize.
    struct Case {
        const char* what;
        void (*change)(SaveData&);
        bool fits;
    } cases[] = {
        {"255-byte name", [](SaveData& d) { d.names[1].assign(255, 'x'); }, true},
        {"256-byte name", [](SaveData& d) { d.names[0].assign(256, 'x'); }, false},
        {"last slot 127", [](SaveData& d) { d.lastSlot = 127; }, true},
        {"last slot 128", [](SaveData& d) { d.lastSlot = 128; }, false},
        {"long history in slot 99",
         [](SaveData& d) {
             d.slots[99].used = true;
             d.slots[99].history.resize(GameData::kMaxHistoryBytes + 1);
         },
         false},
        {"config value too wide", [](SaveData& d) { d.config.windowOpacity = 128; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData data;
        c.change(data);
        std::vector<u8> bytes;
        BitStream stream(&bytes, 0);
        EXPECT_EQ(data.Serialize(stream), c.fits);
        if (c.fits) {
            BitStream in(&bytes, 0);
            SaveData read;
            ASSERT_TRUE(read.Deserialize(in));
            EXPECT_EQ(read, data);
        }
    }
}

}  // namespace
}  // namespace rinto
