// Picture and tile layers drawn into a real target and read back.
#include <gtest/gtest.h>

#include <random>

#include "PictureFixture.h"
#include "graphics/TextureFormat.h"
#include "layers/PictureLayer.h"
#include "layers/TileLayer.h"

namespace rinto {
namespace {

using test::BuildPicture;
using test::Canvas;

// These tests build pictures in memory, draw them through PictureLayer or TileLayer into the
// fixture's cleared target, and compare what is read back with the canvas they came from. Mixed
// supplies a varied canvas. CountMisses then checks both the picture area and that the pixels
// around it stayed clear. The cases cover pixel order and anchors, the cache shared by layers of
// one picture, damaged files, and the pass a tile draws in.
class PictureLayerTest : public test::LayerTargetFixture {
protected:
    // Opaque noise, a translucent band with an alpha ramp, a transparent hole and a palette-sized
    // flat area, so the blocks use every encoding.
    static Canvas Mixed(int width, int height) {
        Canvas c(width, height);
        // The fixed seed repeats the noise from run to run. The order in which one Set call takes
        // its three numbers is up to the compiler, which is harmless because results are compared
        // with this same canvas.
        std::mt19937 random(11);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (x < width / 3) {
                    c.Set(x, y, uint8_t(random()), uint8_t(random()), uint8_t(random()), 255);
                } else if (x < 2 * width / 3) {
                    // Alpha runs from 20 to 249, so this band is never fully clear or fully
                    // opaque. Green wraps past 255: row 86 gives 258, stored as 2.
                    c.Set(x, y, 40, uint8_t(y * 3), 200, uint8_t(20 + (x * 5 + y) % 230));
                } else if (y < height / 2) {
                    // Colour changes once per 16 columns, so few distinct values occur. The lower
                    // part of this third is never set and keeps the canvas's transparent zeros.
                    c.Set(x, y, uint8_t(x / 16 * 30), 120, 60, 255);
                }
            }
        }
        // The 9 x 9 hole falls inside the translucent band for the sizes used here: at width 120
        // it covers columns 60 to 68, and the band ends at 79.
        c.Fill(width / 2, height / 2 + 5, width / 2 + 9, height / 2 + 14, 0, 0, 0, 0);
        return c;
    }
};

// Also with RGBA textures (a context without BGRA ones): the blocks must decode swapped.
TEST_F(PictureLayerTest, DrawsTheSourceAtScaleOne) {
    // Puts BGRA back even when an ASSERT leaves the test early, so later tests do not inherit RGBA
    // from the last cases.
    struct OrderScope {
        ~OrderScope() { TextureFormat::Set(PIXELORDER_BGRA); }
    } restore;
    // Sizes are chosen for their edge blocks: 120 x 90 in blocks of 32 leaves a last column of 24
    // and a last row of 26, 67 x 45 in 16 leaves 3 and 13, and 200 x 150 fits in a single block of
    // 256.
    struct Case {
        int width, height, blockSize, anchorX, anchorY;
        PIXELORDER order;
    } cases[] = {{120, 90, 32, 0, 0, PIXELORDER_BGRA},
                 {200, 150, 256, 100, 75, PIXELORDER_BGRA},
                 {67, 45, 16, 10, 3, PIXELORDER_BGRA},
                 {120, 90, 32, 0, 0, PIXELORDER_RGBA},
                 {67, 45, 16, 10, 3, PIXELORDER_RGBA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " block " +
                     std::to_string(c.blockSize) + (c.order == PIXELORDER_RGBA ? " RGBA" : " BGRA"));
        // Set before the layer exists, so that building and drawing it both happen under the order
        // of this case.
        TextureFormat::Set(c.order);
        const Canvas source = Mixed(c.width, c.height);
        const std::vector<uint8_t> file = BuildPicture(source, c.blockSize, c.anchorX, c.anchorY);
        PictureLayer layer(file.data(), unsigned(file.size()), nullptr);
        ASSERT_TRUE(layer.HasPicture());
        Place(layer, -300, -200);
        const std::vector<uint32_t> pixels = Draw({&layer});
        std::string first;
        // The anchor point lands on the layer position, so the top left is at centre plus position
        // minus anchor. For the 200 x 150 case that is (80, -5): its first five rows fall off the
        // target and go unchecked.
        EXPECT_EQ(CountMisses(pixels, source, kCentreX - 300 - c.anchorX, kCentreY - 200 - c.anchorY, &first),
                  0)
            << first;
        // The rectangle is relative to the layer position: with anchor 10 its origin is -10,
        // whatever Place set.
        EXPECT_FLOAT_EQ(layer.GetRect().origin.x, float(-c.anchorX));
        EXPECT_FLOAT_EQ(layer.GetRect().size.width, float(c.width));
    }
}

TEST_F(PictureLayerTest, LayersOfOneFileShareOneEntryUntilTheLastGoes) {
    const Canvas source = Mixed(64, 48);
    const std::vector<uint8_t> file = BuildPicture(source, 32, 0, 0);
    auto first = std::make_unique<PictureLayer>(file.data(), unsigned(file.size()), nullptr);
    const std::vector<uint8_t> copy = file;  // another buffer with the same picture
    auto second = std::make_unique<PictureLayer>(copy.data(), unsigned(copy.size()), nullptr);
    // A clone must count as a holder of its own, which makes three references.
    std::unique_ptr<Layer> clone = second->Clone();
    auto cache = PictureLayer::GetCacheInfo();
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache[0].references, 3);

    // The clone outlives the layer that came first and the one it was cloned from, and must still
    // draw the whole picture from the shared entry.
    first.reset();
    second.reset();
    ASSERT_EQ(PictureLayer::GetCacheInfo().size(), 1u);
    EXPECT_EQ(PictureLayer::GetCacheInfo()[0].references, 1);
    Place(*clone, 0, 0);
    std::string miss;
    EXPECT_EQ(CountMisses(Draw({clone.get()}), source, kCentreX, kCentreY, &miss), 0) << miss;
    clone.reset();
    EXPECT_TRUE(PictureLayer::GetCacheInfo().empty());
}

TEST_F(PictureLayerTest, BrokenFilesDrawNothingAndBrokenBlocksOnlyLoseThemselves) {
    test::LogCapture log;
    const std::vector<uint8_t> cut(20, 0);
    PictureLayer none(cut.data(), unsigned(cut.size()), nullptr);
    EXPECT_FALSE(none.HasPicture());
    // ASSERT stops at the first stray pixel instead of reporting up to 518400 of them.
    for (uint32_t p : Draw({&none})) ASSERT_EQ(p, 0u);

    // Two 32 x 16 cells in different colours, so that a block drawn in the wrong cell would show.
    Canvas source(64, 16);
    source.Fill(0, 0, 64, 16, 250, 250, 250, 255);
    source.Fill(32, 0, 64, 16, 10, 20, 30, 255);
    std::vector<uint8_t> file = BuildPicture(source, 32, 0, 0);
    // Point the second cell's block past the end of the file.
    file[32 + 8 + 4] = 0xFF, file[32 + 8 + 5] = 0xFF, file[32 + 8 + 6] = 0xFF;
    PictureLayer partial(file.data(), unsigned(file.size()), nullptr);
    Place(partial, 0, 0);
    Canvas expected = source;
    // The damaged right cell must stay clear while the left one is drawn in full.
    expected.Fill(32, 0, 64, 16, 0, 0, 0, 0);
    std::string miss;
    EXPECT_EQ(CountMisses(Draw({&partial}), expected, kCentreX, kCentreY, &miss), 0) << miss;
    // Checked after drawing, so the message counts whether it is logged on construction or on the
    // first draw.
    EXPECT_NE(log.Text().find("outside the file"), std::string::npos);
}

TEST_F(PictureLayerTest, TilesDrawInThePassTheirAlphaAndBlendAsk) {
    struct Case {
        const char* name;
        Color color;
        float blend;
        bool opaque;
    } cases[] = {
        {"opaque", Color(1, 0, 0, 1), 0, true},
        {"half alpha", Color(1, 0, 0, 0.5f), 0, false},
        {"additive", Color(1, 0, 0, 1), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TileLayer tile(Size(100, 50), c.color, nullptr);
        tile.GetProperty(Layer::PROP_BLEND)->Reset(c.blend);
        // The passes are run by hand because Draw does both before reading back, which would hide
        // which of them drew the tile.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        tile.Render(Layer::RenderParam(), 1, true);
        ResetState();
        const uint32_t afterOpaque = ReadPixel(kCentreX, kCentreY);
        tile.Render(Layer::RenderParam(), 1, false);
        ResetState();
        const uint32_t afterBoth = ReadPixel(kCentreX, kCentreY);
        EXPECT_EQ(afterOpaque != 0, c.opaque) << Hex(afterOpaque);
        // Holds for the opaque case too: the second pass must not wipe out what the first one
        // drew.
        EXPECT_NE(afterBoth, 0u);
        // Centred on the layer position.
        EXPECT_NE(ReadPixel(kCentreX - 49, kCentreY - 24), 0u);
        // The 100-wide tile spans target columns 430 to 529, so 429 and 531 must be clear while
        // 431 above is covered.
        EXPECT_EQ(ReadPixel(kCentreX - 51, kCentreY), 0u);
        EXPECT_EQ(ReadPixel(kCentreX + 51, kCentreY), 0u);
    }
}

}  // namespace
}  // namespace rinto
