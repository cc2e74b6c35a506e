// Thumbnails against what a load shows: the story in pictures is loaded at several positions
// (after mask wipes, on both routes of its choice, in its event with an animation) and the
// maker's picture of the same save must match the loaded screen's front page; and the maker's
// own lifecycle, with a movie and a missing picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DemoSceneFixture.h"
#include "StoryFixture.h"
#include "app/Application.h"
#include "graphics/RenderTexture.h"
#include "layers/ScreenLayer.h"
#include "script/Script.h"
#include "ui/ThumbMaker.h"

namespace rinto::test {
namespace {

// g_frameTex and the full-size maker share this size, which is what allows a pixel by pixel
// comparison; Shrink is also told that the loaded picture has it.
constexpr int kFrameWidth = 480;
constexpr int kFrameHeight = 270;

// The two figures catch different errors: a small wrong spot hardly moves the mean but shows in
// `largest`, while a slight shift of the whole picture shows in the mean.
struct Difference {
    double mean = 0;  // per channel, 0 ... 255
    int largest = 0;
};

// Compares the three low bytes of a pixel and ignores alpha. 0xFF102030 against 0xFF102033 differs
// by 3 in one channel, giving largest 3 and mean 3 / 3 = 1. Empty pictures give zeros, so callers
// have to check separately that something was drawn.
Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Difference difference;
    double sum = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        for (int shift : {0, 8, 16}) {
            // Converted to int before subtracting, as an unsigned difference would wrap when b is
            // the brighter one.
            const int d =
                std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
            sum += d;
            difference.largest = std::max(difference.largest, d);
        }
    }
    difference.mean = a.empty() ? 0 : sum / (3.0 * static_cast<double>(a.size()));
    return difference;
}

// Area average of a picture to a smaller size (top row first).
std::vector<uint32_t> Shrink(const std::vector<uint32_t>& pixels, int width, int height, int toWidth,
                             int toHeight) {
    std::vector<uint32_t> result(static_cast<size_t>(toWidth * toHeight));
    for (int y = 0; y < toHeight; ++y) {
        for (int x = 0; x < toWidth; ++x) {
            // Neighbouring boxes share their integer edge, so a shrink neither skips nor repeats a
            // column. From 480 to 128, column 0 averages source columns 0 to 2 and column 1
            // averages 3 to 6. The max keeps a box at least one pixel wide, so n below cannot be
            // zero.
            const int x0 = x * width / toWidth, x1 = std::max(x0 + 1, (x + 1) * width / toWidth);
            const int y0 = y * height / toHeight, y1 = std::max(y0 + 1, (y + 1) * height / toHeight);
            unsigned sum[3] = {};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = pixels[static_cast<size_t>(sy * width + sx)];
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (c * 8)) & 0xFF;
                }
            }
            const unsigned n = static_cast<unsigned>((x1 - x0) * (y1 - y0));
            // Channels return to the byte they came from, rounded down, and alpha is set to
            // opaque.
            result[static_cast<size_t>(y * toWidth + x)] =
                0xFF000000u | (sum[2] / n) << 16 | (sum[1] / n) << 8 | (sum[0] / n);
        }
    }
    return result;
}

class ThumbMakerTest : public DemoSceneFixture {
protected:
    void SetUp() override {
        DemoSceneFixture::SetUp();
        // Made after the base's SetUp and dropped after its TearDown, so it is there throughout
        // the test body and the base's own clean-up.
        g_frameTex = std::make_unique<RenderTexture>(kFrameWidth, kFrameHeight);
    }
    void TearDown() override {
        DemoSceneFixture::TearDown();
        g_frameTex.reset();
    }

    // Polls the maker as the menu does, a frame at a time.
    static RenderTexture* WaitForTexture(ThumbMaker& maker) {
        // The texture is asked for before the idle state; an idle maker without one has nothing
        // coming, so waiting ends early. The pointer returned still belongs to the maker.
        for (int i = 0; i < 5000; ++i) {
            if (RenderTexture* texture = maker.GetTexture()) return texture;
            if (maker.IsIdle()) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    std::vector<uint32_t> Draw(ThumbMaker& maker, const std::unique_ptr<ThumbMaker::State>& state) {
        maker.Start(state);
        RenderTexture* texture = WaitForTexture(maker);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
        // A missing texture yields an empty vector.
        EXPECT_NE(texture, nullptr);
        std::vector<uint32_t> pixels = texture ? ReadTexture(*texture) : std::vector<uint32_t>();
        ResetState();
        return pixels;
    }
};

TEST_F(ThumbMakerTest, AThumbnailShowsTheFrontPageALoadShows) {
    g_script = CompileStoryFile("layers.scn");
    ASSERT_TRUE(g_script);
    struct Case {
        const char* name;
        int answer;
        unsigned position;
    };
    // Position 9 appears with both answers: the same position shows different pictures by route,
    // so the recorded choice has to reach the thumbnail too.
    const Case cases[] = {
        {"after a plain wipe", 0, 2},
        {"after a circle mask wipe with a bust-up", 0, 3},
        {"a coloured page and a left mask wipe, first route", 0, 9},
        {"the curtain after the other answer", 1, 9},
        {"the event's picture and its finished animation", 1, 11},
        {"the end", 1, 13},
    };
    // Both makers live through all cases, so a picture left over from the previous save would show
    // up as a difference.
    ThumbMaker full(kFrameWidth, kFrameHeight);
    ThumbMaker small(ThumbMaker::PixelWidth(), ThumbMaker::PixelHeight());
    ASSERT_EQ(small.GetState(), ThumbMaker::STATE_IDLE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameData data = RecordGame(*g_script, {c.answer}, c.position);
        Start(data);
        ASSERT_TRUE(RunUntilPlaying());
        // Copied out before the scene, which owns the layer, is destroyed. The maker then works
        // without a scene, from the save alone.
        const std::vector<uint32_t> loaded = ReadTexture(*scene_->GetScreenLayer()->GetTexture());
        scene_.reset();

        const std::unique_ptr<ThumbMaker::State> state = ThumbMaker::BuildState(data);
        ASSERT_TRUE(state);
        const Difference same = Compare(loaded, Draw(full, state));
        // At equal size pixels can be matched one to one, so even the worst channel may be off by
        // 7 at most.
        EXPECT_LT(same.largest, 8) << "mean " << same.mean;
        const std::vector<uint32_t> thumb = Draw(small, state);
        const Difference scaled =
            Compare(Shrink(loaded, kFrameWidth, kFrameHeight, static_cast<int>(small.PixelWidth()),
                           static_cast<int>(small.PixelHeight())),
                    thumb);
        // The maker's own scaling need not equal Shrink's box average along edges, so only the
        // mean is bounded here.
        EXPECT_LT(scaled.mean, 6.0) << "largest " << scaled.largest;
    }
}

TEST_F(ThumbMakerTest, MoviesAreLeftOutAndAMissingPictureLeavesTheRestReady) {
    g_script = CompileStory(R"(
picture hills "bg_hills"
picture lost "bg_not_in_any_archive"
movie opening "opening"
LAYERLOAD target=10 type=2 params=[hills]
LAYERLOAD target=20 type=6 params=[opening]
LAYERLOAD target=30 type=2 params=[lost]
MSGSET text="一" wait=true
exit
)");
    ASSERT_TRUE(g_script);
    GameData data;
    data.used = true;
    data.position = 1;
    const std::unique_ptr<ThumbMaker::State> all = ThumbMaker::BuildState(data);
    // The movie and the missing picture still count as layers in the state; they drop out later,
    // when the maker draws.
    ASSERT_EQ(all->layerCount, 3);
    auto hillsOnly = std::make_unique<ThumbMaker::State>(*all);
    hillsOnly->layerCount = 1;
    // Clears the entries past the new count too, so the reference state holds nothing of the other
    // two layers.
    for (int i = 1; i < ThumbMaker::kLayers; ++i) hillsOnly->layers[i] = ThumbMaker::State::Entry();

    // Integer division gives 120 by 67.
    ThumbMaker maker(kFrameWidth / 4, kFrameHeight / 4);
    const std::vector<uint32_t> expected = Draw(maker, hillsOnly);
    const std::vector<uint32_t> shown = Draw(maker, all);
    ASSERT_FALSE(shown.empty());
    // Same maker, same size and same visible layer, so no tolerance is needed.
    EXPECT_EQ(Compare(expected, shown).largest, 0);
    // Two black pictures would also have matched. Index 120 * 67 / 2 = 4020 is row 33, column 60,
    // the middle of the picture.
    EXPECT_NE(shown[shown.size() / 2], 0xFF000000u) << "the picture is there";
}

TEST_F(ThumbMakerTest, TakingTheTextureFreesTheMakerForTheNext) {
    g_script = CompileStory(
        "picture hills \"bg_hills\"\nLAYERLOAD target=10 type=2 params=[hills]\n"
        "MSGSET text=\"一\" wait=true\nexit\n");
    ASSERT_TRUE(g_script);
    GameData data;
    data.used = true;
    data.position = 1;
    const std::unique_ptr<ThumbMaker::State> state = ThumbMaker::BuildState(data);
    ThumbMaker maker(32, 18);
    EXPECT_EQ(maker.GetTexture(), nullptr) << "idle";
    EXPECT_EQ(maker.TakeTexture(), nullptr);
    // A null state is accepted and starts nothing.
    maker.Start(nullptr);
    EXPECT_TRUE(maker.IsIdle());
    // The second round shows that a maker whose texture was taken can run the same state again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        maker.Start(state);
        EXPECT_EQ(maker.GetState(), ThumbMaker::STATE_LOADING);
        ASSERT_NE(WaitForTexture(maker), nullptr);
        // Ownership passes to the caller, and the maker becomes idle at that moment.
        const std::unique_ptr<RenderTexture> copy = maker.TakeTexture();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetWidth(), 32u);
        EXPECT_TRUE(maker.IsIdle()) << "the menu starts the next slot once a texture is taken";
    }
    maker.Start(state);
    // Cancelled right after the start with no polling between; the maker must be idle at once and
    // offer no texture from the dropped job.
    maker.Cancel();
    EXPECT_TRUE(maker.IsIdle());
    EXPECT_EQ(maker.GetTexture(), nullptr);
}

}  // namespace
}  // namespace rinto::test
