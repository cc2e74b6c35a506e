// The demo's message atlas as the build made it, read through the archives the player mounts:
// every sprite the window and the choices draw by name is there, at the picture size their
// band and frame coordinates assume, and none of them is blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/TXAFile.h"
#include "rinto/BuildConfig.h"
#include "storage/File.h"
#include "storage/Mount.h"

namespace rinto::test {
namespace {

class DemoMessageAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        File::Initialize();
        MountAll(RINTO_DEFAULT_ASSET_DIR);
        File::HandleRef handle("/msgtex.txa", false);
        ASSERT_TRUE(handle.IsOpen()) << "no /msgtex.txa in " << RINTO_DEFAULT_ASSET_DIR
                                     << " (build rinto-game-assets)";
        bytes_.resize(handle.Size());
        u32 got = 0;
        ASSERT_EQ(handle.ReadSync(bytes_.data(), u32(bytes_.size()), got), File::WAIT_DONE);
        ASSERT_EQ(got, bytes_.size());
        ASSERT_TRUE(atlas_.Open(bytes_.data(), u32(bytes_.size())));
    }
    void TearDown() override { File::Finalize(); }

    // Rows top first, 4 bytes a pixel with alpha last; empty when the sprite is missing.
    std::vector<u8> Pixels(const std::string& name, TXAFile::Entry* found) {
        std::vector<u8> scratch, pixels;
        for (const TXAFile::Entry& entry : atlas_.GetEntries()) {
            if (name != entry.name) continue;
            *found = entry;
            EXPECT_TRUE(atlas_.Decode(entry, scratch, pixels)) << name;
            return pixels;
        }
        ADD_FAILURE() << "no sprite " << name;
        return pixels;
    }
    // Visible pixels in the rectangle.
    static int Visible(const std::vector<u8>& pixels, u32 width, u32 x0, u32 y0, u32 x1, u32 y1) {
        int count = 0;
        for (u32 y = y0; y < y1; ++y) {
            for (u32 x = x0; x < x1; ++x) count += pixels[(size_t(y) * width + x) * 4 + 3] > 32;
        }
        return count;
    }

    std::vector<u8> bytes_;
    TXAFile atlas_;
};

TEST_F(DemoMessageAtlasTest, HoldsEverySpriteAtItsSize) {
    struct Case {
        const char* name;
        u32 width, height;
        u32 across, down;  // frames or plates in the picture
    } cases[] = {
        {"mess_win", 1920, 296, 1, 1}, {"mess_waku0", 1920, 296, 1, 1}, {"mess_waku1", 1920, 296, 1, 1},
        {"name_win", 456, 168, 1, 1},  {"name_waku0", 456, 168, 1, 1},  {"name_waku1", 456, 168, 1, 1},
        {"mess_icon", 168, 64, 3, 1},  {"select", 1152, 576, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXAFile::Entry entry;
        const std::vector<u8> pixels = Pixels(c.name, &entry);
        if (pixels.empty()) continue;
        EXPECT_EQ(entry.width, c.width);
        EXPECT_EQ(entry.height, c.height);
        if (entry.width != c.width || entry.height != c.height) continue;
        const u32 w = c.width / c.across, h = c.height / c.down;
        for (u32 j = 0; j < c.down; ++j) {
            for (u32 i = 0; i < c.across; ++i) {
                EXPECT_GT(Visible(pixels, c.width, i * w, j * h, (i + 1) * w, (j + 1) * h), int(w * h / 50))
                    << "frame " << i << ", " << j << " is blank";
            }
        }
    }
}

TEST_F(DemoMessageAtlasTest, TheWindowFramesLeaveTheTextClear) {
    // The text runs over the window's middle: only the frame's bands may hold pixels there.
    for (const char* name : {"mess_waku0", "mess_waku1"}) {
        SCOPED_TRACE(name);
        TXAFile::Entry entry;
        const std::vector<u8> pixels = Pixels(name, &entry);
        if (pixels.empty()) continue;
        EXPECT_EQ(Visible(pixels, entry.width, 120, 60, 880, 230), 0);
        EXPECT_GT(Visible(pixels, entry.width, 0, 0, 96, 296), 1000) << "the left side";
        EXPECT_GT(Visible(pixels, entry.width, 96, 270, 896, 296), 1000) << "the bottom";
    }
}

}  // namespace
}  // namespace rinto::test
