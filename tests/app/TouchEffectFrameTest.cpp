// The touch effect in the running frame: the player with scripted touches draws the ripple and
// the trail over the finished scene, at the touched places of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PlayerRun.h"
#include "TXAWriter.h"
#include "app/Application.h"
#include "graphics/TXA4.h"
#include "host/PngImage.h"

namespace rinto {
namespace {

namespace fs = std::filesystem;

// Draws nothing: the frame stays the cleared black.
class EmptyScene : public Scene {
public:
    void Update(float) override {}
    void Render() override {}
};

tool::TXAWriter::Sprite Solid(const char* name, uint32_t side, uint32_t rgba) {
    tool::TXAWriter::Sprite sprite{name, side, side, {}};
    for (uint32_t i = 0; i < side * side; ++i) {
        for (int shift : {24, 16, 8, 0}) sprite.rgba.push_back(uint8_t(rgba >> shift));
    }
    return sprite;
}

TEST(TouchEffectFrameTest, TapAndDragShowOverTheFinishedFrame) {
    test::PlayerRun run("rinto-touch-frame", 32);
    const fs::path& directory = run.Temp().path();
    // A tap at (960, 540); a drag along y = 900 from x = 200 to 800.
    std::string script = "2 began 960 540\n4 ended 960 540\n20 began 200 900\n";
    for (int i = 1; i <= 10; ++i)
        script += std::to_string(20 + i) + " moved " + std::to_string(200 + 60 * i) + " 900\n";
    script += "31 ended 800 900\n";
    run.Script(script.c_str());
    run.options.windowWidth = 480;
    run.options.windowHeight = 270;
    run.options.screenshotEvery = 2;
    run.options.screenshotDir = (directory / "shots").string();
    ASSERT_EQ(run.Run([] {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!tool::TXAWriter::Build({Solid("touch", 8, 0xFF0000FF), Solid("sakura", 10, 0x00FF00FF),
                                     Solid("drag", 8, 0x0000FFFF)},
                                    {}, &bytes, &error)) {
            return false;
        }
        g_sysTex = std::make_unique<TXA4>(bytes.data(), unsigned(bytes.size()));
        ChangeScene([] { return new EmptyScene(); });
        return true;
    }),
              0);
    EXPECT_EQ(g_sysTex, nullptr) << "released at shut-down";

    auto load = [&](int frame) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%06d.png", frame);
        host::PngImage image;
        EXPECT_TRUE(host::PngImage::Load((directory / "shots" / name).string(), &image)) << name;
        return image;
    };
    // 0xRRGGBB at logical (x, y): the window is a quarter of the logical screen.
    auto rgb = [](const host::PngImage& image, int x, int y) {
        const uint8_t* p = &image.rgba[(size_t(y / 4) * image.width + size_t(x / 4)) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    auto count = [](const host::PngImage& image, uint32_t wanted) {
        int n = 0;
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            const uint32_t c =
                uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 | image.rgba[i + 2];
            n += c == wanted;
        }
        return n;
    };

    const host::PngImage before = load(2);
    EXPECT_EQ(count(before, 0x000000), before.width * before.height) << "nothing before the tap";

    const host::PngImage ripple = load(14);
    // Ten updates after the tap the first ring is at full size: a square of 160 units, 40 pixels.
    EXPECT_EQ(rgb(ripple, 960, 540), 0xFF0000u);
    int red = 0;
    int strayRed = 0;
    for (int y = 0; y < ripple.height; ++y) {
        for (int x = 0; x < ripple.width; ++x) {
            if (rgb(ripple, 4 * x, 4 * y) != 0xFF0000u) continue;
            ++red;
            strayRed += std::abs(x + 0.5 - 240) > 21 || std::abs(y + 0.5 - 135) > 21;
        }
    }
    EXPECT_GT(red, 1000) << "most of the square; petals cover some of it";
    EXPECT_EQ(strayRed, 0);
    EXPECT_GT(count(ripple, 0x00FF00), 0) << "petals";

    const host::PngImage trail = load(32);
    EXPECT_EQ(count(trail, 0xFF0000), 0) << "both rings are done 20 updates after the tap";
    // A particle starts within 20 units of the finger, drifts at most 90 and is at most 64 across.
    int blueNearLine = 0;
    for (int x = 40; x < 960; x += 4) {
        for (int y = 740; y < 1060; y += 4) blueNearLine += rgb(trail, x, y) == 0x0000FF;
    }
    EXPECT_GT(blueNearLine, 20) << "trail particles along the drag";
    EXPECT_EQ(count(trail, 0x0000FF), blueNearLine) << "and nowhere else";
}

}  // namespace
}  // namespace rinto
