// The demo's "/config.txa" as the build makes it: every sprite the menu draws, at the size its
// drawing implies, and ink in every band the menu cuts out of a sprite (a name row, an option,
// a card, a group title), so no setting shows up blank.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graphics/TXAFile.h"

namespace rinto::test {
namespace {

// Decodes the entries of the built atlas and checks the pictures as plain pixels. SetUp reads the
// file, opens it and fills a map from sprite name to Picture before each test; one test then
// compares sizes, the other asks Inked about the rectangles. A missing file or a failed decode
// stops SetUp, and gtest then skips the test body, so the tests can rely on a filled map.
struct Picture {
    u32 width = 0;
    u32 height = 0;
    std::vector<u8> bgra;
    // Whether any pixel in the rectangle is not see-through.
    bool Inked(u32 x0, u32 y0, u32 x1, u32 y1) const {
        // The rectangle is half-open and clipped to the picture, so one lying wholly outside gives
        // false instead of reading past the pixels.
        for (u32 y = y0; y < y1 && y < height; ++y) {
            for (u32 x = x0; x < x1 && x < width; ++x) {
                // Byte 3 of a pixel is its alpha: in a picture 64 wide, pixel (2, 1) has it at (64
                // + 2) * 4 + 3 = 267. An alpha of 32 or less counts as blank.
                if (bgra[(y * width + x) * 4 + 3] > 32) return true;
            }
        }
        return false;
    }
};

class ConfigAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path path = RINTO_BINARY_DIR "/game/work/first-common/config.txa";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path << " is missing (build the demo's assets)";
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_TRUE(file_.Open(bytes_.data(), static_cast<u32>(bytes_.size())));
        std::vector<u8> scratch;
        for (const TXAFile::Entry& entry : file_.GetEntries()) {
            Picture& picture = pictures_[entry.name];
            picture.width = entry.width;
            picture.height = entry.height;
            ASSERT_TRUE(file_.Decode(entry, scratch, picture.bgra)) << entry.name;
        }
    }

    // Declared before file_, which is opened on this memory: members are destroyed in reverse
    // order, so the bytes outlast it.
    std::vector<u8> bytes_;
    TXAFile file_;
    std::map<std::string, Picture> pictures_;
};

TEST_F(ConfigAtlasTest, EverySpriteTheMenuDrawsAtItsSize) {
    const struct {
        const char* name;
        u32 width, height;
    } expected[] = {
        {"line", 1664, 10},         {"wall", 1664, 792},       {"category", 1664, 256},
        {"caption", 1920, 160},     {"obi", 1920, 96},         {"back", 112, 112},
        {"back_flash", 112, 112},   {"default", 288, 112},     {"default_flash", 288, 112},
        {"item", 1664, 100},        {"item_focus", 1664, 100}, {"left", 1024, 1440},
        {"slider", 640, 208},       {"button", 768, 92},       {"button_flash", 768, 92},
        {"right", 512, 1040},       {"voice_on", 1584, 240},   {"voice_off", 1584, 240},
        {"voice_flash", 1584, 240}, {"sysvoice", 494, 560},    {"lr", 64, 64},
        {"lr_flash", 64, 64},
    };
    for (const auto& sprite : expected) {
        SCOPED_TRACE(sprite.name);
        const auto found = pictures_.find(sprite.name);
        // Ends the test before found is dereferenced, as end() has no picture behind it.
        ASSERT_NE(found, pictures_.end());
        EXPECT_EQ(found->second.width, sprite.width);
        EXPECT_EQ(found->second.height, sprite.height);
        EXPECT_TRUE(found->second.Inked(0, 0, sprite.width, sprite.height));
    }
}

TEST_F(ConfigAtlasTest, EveryBandTheMenuCutsOutHoldsItsPicture) {
    // operator[] below would quietly add an empty Picture for a missing name, so all seven sprites
    // are required first; each count is 0 or 1.
    ASSERT_EQ(pictures_.count("left") + pictures_.count("category") + pictures_.count("right") +
                  pictures_.count("slider") + pictures_.count("sysvoice") + pictures_.count("voice_on") +
                  pictures_.count("voice_off"),
              7u);
    // The names of the fourteen settings: rows of 80.
    for (u32 row : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 9u, 10u, 11u, 14u, 15u, 16u, 17u}) {
        // The last row, 17, covers 1360 to 1440, the full height of the sprite.
        EXPECT_TRUE(pictures_["left"].Inked(0, row * 80, 1024, row * 80 + 80)) << "name row " << row;
    }
    for (u32 group = 0; group < 4; ++group) {
        // Bands lie 64 apart but only their first 60 rows are searched, so ink in the last four
        // alone would not do.
        EXPECT_TRUE(pictures_["category"].Inked(0, group * 64, 1664, group * 64 + 60)) << "group " << group;
    }
    // On and off, each as the selected option and as the other.
    for (u32 row : {0u, 1u}) {
        EXPECT_TRUE(pictures_["right"].Inked(0, row * 80, 256, row * 80 + 80)) << "option row " << row;
        EXPECT_TRUE(pictures_["right"].Inked(256, row * 80, 512, row * 80 + 80)) << "option row " << row;
    }
    const Picture& slider = pictures_["slider"];
    EXPECT_TRUE(slider.Inked(0, 0, 640, 64)) << "track";
    EXPECT_TRUE(slider.Inked(64, 128, 128, 192)) << "knob";
    for (u32 style = 0; style < 3; ++style) {
        // Style 2 starts at 64 + 96 = 160 and ends at 208, the sprite's height.
        const u32 top = 64 + style * 48;
        EXPECT_TRUE(slider.Inked(128, top, 288, top + 48)) << "low caption of style " << style;
        EXPECT_TRUE(slider.Inked(288, top, 448, top + 48)) << "high caption of style " << style;
    }
    for (u32 value = 0; value < 10; ++value) {
        // Value 9 starts at 80 + 432 = 512 and ends at 560, again the sprite's height.
        const u32 top = 80 + value * 48;
        EXPECT_TRUE(pictures_["sysvoice"].Inked(0, top, 350, top + 48)) << "system voice " << value;
    }
    for (u32 card = 0; card < 9; ++card) {
        EXPECT_TRUE(pictures_["voice_on"].Inked(card * 176, 0, card * 176 + 176, 240)) << "card " << card;
        EXPECT_TRUE(pictures_["voice_off"].Inked(card * 176, 0, card * 176 + 176, 240)) << "card " << card;
    }
}

}  // namespace
}  // namespace rinto::test
