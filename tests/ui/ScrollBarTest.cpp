// The scroll bar: where its thumb goes along the track, when it has none, and that both
// orientations draw the track and the thumb from their halves of the sprite along their axis.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TXAWriter.h"
#include "base/Size.h"
#include "graphics/RenderFixture.h"
#include "graphics/TXA4.h"
#include "ui/ScrollBar.h"

namespace rinto::test {
namespace {

TEST(ScrollBarTest, TheThumbSpansItsShareOfTheTrackAndStaysInside) {
    struct Case {
        const char* name;
        float length;
        ScrollBar::Info info;
        bool thumb;
        float begin, end;
    };
    // An Info is position, view, minimum and total. Of the length, 40 units are kept for the
    // thumb's caps and the rest is shared out: at length 240, position 25 of 100 begins at 0.25 *
    // 200 = 50, and its view of 10 ends at 0.35 * 200 + 40 = 110. Both ends are clamped to the
    // range separately, so position -40 with a view of 50 leaves only 10 visible and ends at 20 +
    // 40 = 60.
    const Case cases[] = {
        {"at the top", 240, {0, 50, 0, 100}, true, 0, 140},
        {"at the bottom", 240, {50, 50, 0, 100}, true, 100, 240},
        {"a minimum moves the range", 240, {100, 50, 100, 200}, true, 0, 140},
        {"in the middle", 240, {25, 10, 0, 100}, true, 50, 110},
        {"a view larger than the list fills the track", 240, {0, 300, 0, 100}, true, 0, 240},
        {"a position past the end keeps the thumb at the end", 240, {400, 50, 0, 100}, true, 200, 240},
        {"a position before the start keeps it at the start", 240, {-40, 50, 0, 100}, true, 0, 60},
        {"a total at the minimum: the track alone", 240, {0, 50, 100, 100}, false, 0, 0},
        {"a total below the minimum: the track alone", 240, {0, 50, 100, 20}, false, 0, 0},
        {"a bar too short for the thumb's caps: the track alone", 39, {0, 50, 0, 100}, false, 0, 0},
        {"the shortest bar with a thumb", 40, {0, 50, 0, 100}, true, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollBar bar;
        bar.SetLength(c.length, 1);
        bar.SetInfo(c.info);
        EXPECT_FLOAT_EQ(bar.GetTrack().begin, 0);
        EXPECT_FLOAT_EQ(bar.GetTrack().end, c.length);
        ScrollBar::Span thumb;
        ASSERT_EQ(bar.GetThumb(thumb), c.thumb);
        // Without a thumb the span has no meaning, so it is not compared.
        if (!c.thumb) continue;
        EXPECT_FLOAT_EQ(thumb.begin, c.begin);
        EXPECT_FLOAT_EQ(thumb.end, c.end);
    }
}

TEST(ScrollBarTest, TheLengthIsAtLeast32) {
    ScrollBar bar;
    // 10 is raised to the minimum. By the table above, a bar of that length is still too short for
    // a thumb.
    bar.SetLength(10, 0);
    EXPECT_FLOAT_EQ(bar.GetLength(), ScrollBar::kMinLength);
}

// Draws bars from a sprite of two flat colours, so that one pixel tells track, thumb and
// background apart.
class ScrollBarDrawTest : public RenderFixture {
protected:
    // Alpha, red, green, blue from the high byte down, whereas the sprite's bytes below go in as
    // red, green, blue, alpha.
    static constexpr uint32_t kTrack = 0xFFFF0000;
    static constexpr uint32_t kThumb = 0xFF00FF00;
    static constexpr uint32_t kClear = 0xFF000000;

    void SetUp() override {
        RenderFixture::SetUp();
        // "scroll": its upper half the track's colour, its lower half the thumb's.
        tool::TXAWriter::Sprite sprite;
        sprite.name = "scroll";
        sprite.width = 64;
        sprite.height = 64;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool upper = y < 32;
                sprite.rgba.insert(sprite.rgba.end(), {static_cast<uint8_t>(upper ? 255 : 0),
                                                       static_cast<uint8_t>(upper ? 0 : 255), 0, 255});
            }
        }
        std::vector<u8> bytes;
        std::string error;
        ASSERT_TRUE(tool::TXAWriter::Build({sprite}, {}, &bytes, &error)) << error;
        // The bar takes its sprite from this global atlas, so it has to be in place before
        // anything is drawn.
        g_sysTex = std::make_unique<TXA4>(bytes.data(), static_cast<unsigned>(bytes.size()));
        target_ = std::make_unique<RenderTexture>(256, 256);
    }
    void TearDown() override {
        // The textures go before the base fixture, which set up the rendering they were made with.
        g_sysTex.reset();
        target_.reset();
        RenderFixture::TearDown();
    }

    // Draws `bar` alone into the 256 x 256 target; the colour at (x, y), y down.
    uint32_t Pixel(int x, int y) const { return ReadPixel(x, y); }
    void Draw(const ScrollBar& bar) {
        // The clear also removes the bar drawn before, so the second orientation cannot pass on
        // pixels of the first.
        target_->ClearBits(kClear);
        BindTarget(*target_);
        bar.Render(Size(256, 256));
    }

    std::unique_ptr<RenderTexture> target_;
};

TEST_F(ScrollBarDrawTest, BothOrientationsDrawTheThumbOverTheTrackAlongTheirAxis) {
    // Length 200 at (100, 20); the thumb covers the first 120 units.
    const ScrollBar::Info info{0, 50, 0, 100};
    // Orientation 1 is vertical and 0 horizontal. The thumb's 120 units are 40 for the caps plus
    // half of the remaining 160.
    ScrollBar vertical;
    vertical.SetLength(200, 1);
    vertical.SetLocation(Point(100, 20));
    vertical.SetInfo(info);
    Draw(vertical);
    // x 116 is the middle of the 32 units across. Along the bar, 60 lies within the thumb, 180 on
    // the bare track and 205 just past the end.
    EXPECT_EQ(Pixel(116, 20 + 60), kThumb);
    EXPECT_EQ(Pixel(116, 20 + 180), kTrack);
    EXPECT_EQ(Pixel(116, 20 + 205), kClear) << "the bar ends at its length";
    EXPECT_EQ(Pixel(100 + 40, 20 + 60), kClear) << "32 units wide";

    ScrollBar horizontal;
    horizontal.SetLength(200, 0);
    horizontal.SetLocation(Point(20, 100));
    horizontal.SetInfo(info);
    Draw(horizontal);
    // The same distances with the axes swapped: a bar that mixed up its axes would leave these
    // points clear.
    EXPECT_EQ(Pixel(20 + 60, 116), kThumb);
    EXPECT_EQ(Pixel(20 + 180, 116), kTrack);
    EXPECT_EQ(Pixel(20 + 60, 100 + 40), kClear);
}

}  // namespace
}  // namespace rinto::test
