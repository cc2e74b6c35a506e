// rinto-tool view --message and --choices on the demo's built archives: the frame shows the
// window, its name plate and text, or the choice plates, at the frame asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "CommandFixture.h"
#include "host/PngImage.h"
#include "support/ToolRun.h"

namespace rinto::tool {
namespace {

class ViewMessageCommandTest : public CommandFixture {
protected:
    // Renders and loads the frame; false on a failed run.
    bool View(std::vector<std::string> args, host::PngImage* image) {
        args.insert(args.begin(), "view");
        args.insert(args.end(), {"--backdrop", "none", "--out", Path("view.png")});
        if (Run(args) != 0) return false;
        return host::PngImage::Load(Path("view.png"), image);
    }
    // The pixel at a point of the 1920 x 1080 canvas, in a 960 x 540 frame, as 0xRRGGBB.
    static uint32_t At(const host::PngImage& image, float x, float y) {
        const int tx = int(std::floor(x * 0.5f));
        const int ty = int(std::floor((y - 540.0f) * 0.5037037f + 270.0f));
        const uint8_t* p = &image.rgba[(size_t(ty) * image.width + tx) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // The window's cream and the plate's rose, at the player's window opacity over a dark ground.
    static bool Light(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 150 && ((rgb >> 8) & 0xFF) > 130; }
    static bool Ground(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 60 && (rgb & 0xFF) < 60; }
};

TEST_F(ViewMessageCommandTest, RejectsWhatItCannotShow) {
    test::ExpectToolStatuses({
        {{"view", "--message"}, 2},
        {{"view", "--message", "あ", "--layout", "4"}, 2},
        {{"view", "--message", "あ", "--frame", "-1"}, 2},
        {{"view", "--message", "あ", "--size", "8x8"}, 2},
        {{"view", "--choices", "A|B", "--message", "あ"}, 2},
        {{"view", "--message", "あ", "--help"}, 0},
    });
    EXPECT_EQ(Run({"view", "--message", "あ", "--archives", Path("none"), "--out", Path("x.png")}), 1);
    EXPECT_NE(errors.find("/matisse.fnt"), std::string::npos) << errors;
}

TEST_F(ViewMessageCommandTest, ShowsTheWindowAtTheFrameAskedFor) {
    host::PngImage image;
    ASSERT_TRUE(View({"--message", "あいうえお", "--name", "ひより"}, &image)) << errors;
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 540);
    EXPECT_TRUE(Light(At(image, 1400, 1000))) << std::hex << At(image, 1400, 1000);
    EXPECT_TRUE(Light(At(image, 420, 705))) << "the name plate " << std::hex << At(image, 420, 705);
    EXPECT_TRUE(Ground(At(image, 960, 300))) << "nothing above the window";

    ASSERT_TRUE(View({"--message", "あいうえお", "--frame", "0"}, &image)) << errors;
    EXPECT_TRUE(Ground(At(image, 1400, 1000))) << "the window has not begun to open";

    ASSERT_TRUE(View({"--message", "あいうえお", "--layout", "2"}, &image)) << errors;
    EXPECT_TRUE(Ground(At(image, 1400, 1000))) << "no window in layout 2";
}

TEST_F(ViewMessageCommandTest, ShowsTheChoicePlates) {
    host::PngImage image;
    ASSERT_TRUE(View({"--choices", "一緒に帰る|図書室へ#ed=bad"}, &image)) << errors;
    EXPECT_TRUE(Light(At(image, 600, 430))) << std::hex << At(image, 600, 430);
    EXPECT_TRUE(Ground(At(image, 200, 430))) << "left of the plates";
}

}  // namespace
}  // namespace rinto::tool
