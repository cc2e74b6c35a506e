/*
 * Checks that the settings record survives a trip through the bit stream and that a value too wide
 * for its field is refused, both when set by name and when written. Fields are looked up by name
 * once and then reached by number, and two records are compared through their serialised form.
 */
#include <gtest/gtest.h>

#include "SaveFixtures.h"
#include "base/BitStream.h"
#include "save/ConfigData.h"

namespace rinto {
namespace {

// The defaults pin the order and the width of every field.
TEST(ConfigDataTest, DefaultsSerialiseToKnownBits) {
    const ConfigData config;
    std::vector<u8> bytes;
    BitStream stream(&bytes, 5);
    ASSERT_TRUE(config.Serialize(stream));
    // Writing begins at bit 5 but the record aligns to bit 8 first. Its 103 bits end at 111, so
    // the fourteenth byte has one spare bit.
    EXPECT_EQ(stream.GetOffset(), 8u + 103u);
    EXPECT_EQ(test::ToHex(bytes, 14),
              "00"
              "b4a1e50504c66550effffffffe");

    ConfigData read;
    read.bgmVolume = 3;
    BitStream in(&bytes, 5);
    ASSERT_TRUE(read.Deserialize(in, 1));
    EXPECT_EQ(read, config);
}

TEST(ConfigDataTest, FieldsByNameAndWidth) {
    // The pairs enclose each width: 127 fits 7 bits and 128 does not, 3 fits 2 bits and 4 does
    // not. A refused value leaves the field as it was.
    struct Case {
        const char* name;
        u32 value;
        bool fits;
    } cases[] = {
        {"bgmVolume", 100, true},    {"bgmVolume", 127, true},
        {"bgmVolume", 128, false},   {"voiceDucking", 1, true},
        {"voiceDucking", 2, false},  {"field8", 3, true},
        {"field8", 4, false},        {"sysVoiceChar", 9, true},
        {"sysVoiceChar", 16, false}, {"voiceMask", 0xFFFFFFFF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + std::to_string(c.value));
        ConfigData config;
        const int field = ConfigData::FindField(c.name);
        ASSERT_GE(field, 0);
        const u32 before = config.GetField(field);
        EXPECT_EQ(config.SetField(field, c.value), c.fits);
        EXPECT_EQ(config.GetField(field), c.fits ? c.value : before);
    }
    EXPECT_EQ(ConfigData::FindField("nonsense"), -1);

    ConfigData wide;
    wide.seVolume = 200;  // past SetField, straight into the record
    std::vector<u8> bytes;
    BitStream stream(&bytes, 0);
    EXPECT_FALSE(wide.Serialize(stream)) << "would come back as another value";
}

TEST(ConfigDataTest, CompareAndReset) {
    ConfigData a;
    ConfigData b;
    EXPECT_EQ(a.Compare(b), 0);
    // Differs from the default in the lowest bit only, so even the smallest change has to show in
    // the comparison.
    b.voiceMask = 0xFFFFFFFE;
    EXPECT_GT(a.Compare(b), 0) << "the serialised bytes of a are larger";
    EXPECT_LT(b.Compare(a), 0);
    b.Reset();
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_EQ(b, ConfigData());
}

}  // namespace
}  // namespace rinto
