/*
 * Exercises the widget layer from touch handling to drawn pixels, along with the text and PNG code
 * under it. The stage tests feed touches in stage coordinates and watch who receives them or how
 * far a panel scrolls. The font and PNG tests need no GL context and compare decoded data. The
 * last test renders a small stage and reads single pixels at places worked out from the widgets'
 * positions, with y counted upwards.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "host/ButtonWidget.h"
#include "host/ColorPanel.h"
#include "host/FontRasterizer.h"
#include "host/ImageWidget.h"
#include "host/PngImage.h"
#include "host/ProgressBar.h"
#include "host/ScrollPanel.h"
#include "host/Stage.h"
#include "host/TextWidget.h"
#include "support/GLTest.h"
#include "support/TempDir.h"

namespace host {
namespace {

// Accepts every touch it is offered and counts the calls.
class CountingListener : public TouchListener {
public:
    bool OnTouchBegan(const Touch&) override { return ++began, true; }
    void OnTouchMoved(const Touch&) override { ++moved; }
    void OnTouchEnded(const Touch&) override { ++ended; }
    void OnTouchCancelled(const Touch&) override { ++cancelled; }
    int began = 0, moved = 0, ended = 0, cancelled = 0;
};

// Widgets make textures (a button's caption), so these run with a context too.
class StageTest : public rinto::test::GLTest {};

TEST_F(StageTest, WidgetsTakeTheirTouchesAndTheRestGoesToListeners) {
    Stage stage(1920, 1080);
    CountingListener below;
    CountingListener swallowing;
    stage.AddTouchListener(&below, false);
    // Added last, so it is asked first; true makes it keep its touches from the listener below.
    stage.AddTouchListener(&swallowing, true);
    int clicks = 0;
    auto* button = stage.Root().AddChild(std::make_unique<ButtonWidget>("OK", 200, 100));
    // Anchored at its middle, the button covers x 860 to 1060 and y 490 to 590.
    button->SetAnchor(0.5f, 0.5f);
    button->SetPosition(960, 540);
    button->SetOnClick([&] { ++clicks; });

    const struct {
        float beganX, endedX;
        int clicks, listenerTouches;
    } cases[] = {
        {960, 960, 1, 0},   // on the button, released on it
        {960, 1500, 0, 0},  // slid off before release: no click, still the button's touch
        {100, 960, 0, 1},   // began elsewhere: the listener's, even when it ends over the button
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beganX);
        clicks = 0;
        // Assigning in place resets the counts while the address the stage holds stays valid.
        swallowing = CountingListener();
        stage.DispatchTouch(TouchPhase::Began, {0, c.beganX, 540});
        stage.DispatchTouch(TouchPhase::Moved, {0, c.endedX, 540});
        stage.DispatchTouch(TouchPhase::Ended, {0, c.endedX, 540});
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(swallowing.began, c.listenerTouches);
        EXPECT_EQ(swallowing.ended, c.listenerTouches);
        EXPECT_FALSE(button->Pressed());
    }
    EXPECT_EQ(below.began, 0) << "the swallowing listener above keeps its touches";

    // Cancelled reaches whoever holds the touch, and nothing arrives for ids never begun.
    swallowing = CountingListener();
    // Id 2 is cancelled and then moves, id 7 was never begun; neither move may arrive.
    stage.DispatchTouch(TouchPhase::Began, {2, 100, 100});
    stage.DispatchTouch(TouchPhase::Cancelled, {2, 100, 100});
    stage.DispatchTouch(TouchPhase::Moved, {2, 100, 100});
    stage.DispatchTouch(TouchPhase::Moved, {7, 100, 100});
    EXPECT_EQ(swallowing.cancelled, 1);
    EXPECT_EQ(swallowing.moved, 0);
}

TEST_F(StageTest, ScrollPanelDragsWithinItsContent) {
    Stage stage(1920, 1080);
    auto* panel = stage.Root().AddChild(std::make_unique<ScrollPanel>(1920, 1080));
    auto* content = panel->AddChild(std::make_unique<ColorPanel>(0xFFFFFFFF, 100, 3000));
    content->SetAnchor(0, 1);
    content->SetPosition(0, 3000);
    // 3000 of content less the 1080 of the panel.
    EXPECT_FLOAT_EQ(panel->MaxScrollOffset(), 1920);

    stage.DispatchTouch(TouchPhase::Began, {0, 500, 100});
    // The finger goes from y 100 to 600, and the offset follows by the same 500.
    stage.DispatchTouch(TouchPhase::Moved, {0, 500, 600});
    EXPECT_FLOAT_EQ(panel->ScrollOffset(), 500) << "dragging up shows later content";
    // The finger has now moved 8900 from its start, far past the limit.
    stage.DispatchTouch(TouchPhase::Moved, {0, 500, 9000});
    EXPECT_FLOAT_EQ(panel->ScrollOffset(), 1920) << "clamped at the end";
    stage.DispatchTouch(TouchPhase::Ended, {0, 500, 9000});
    // A positive amount scrolls back towards the start, here far enough to reach 0 and stop.
    stage.DispatchScroll(500, 500, 100);
    EXPECT_FLOAT_EQ(panel->ScrollOffset(), 0);
    // The content's top is at the panel's top when not scrolled.
    EXPECT_FLOAT_EQ(content->StageBounds().y + content->StageBounds().height, 1080);
}

TEST(FontRasterizerTest, DecodesUtf8AndRendersJapanese) {
    // Malformed input gives one U+FFFD for each of its bytes, so the three bytes of a surrogate
    // give three.
    const struct {
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"A\xE3\x81\x82", U"A\u3042"},           {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xE3\x81", U"\uFFFD\uFFFD"},            // cut short
    };
    for (const auto& c : cases) {
        const std::vector<char32_t> decoded = DecodeUtf8(c.text);
        EXPECT_EQ(std::u32string(decoded.begin(), decoded.end()), c.expected);
    }

    FontRasterizer* font = FontRasterizer::Shared();
    ASSERT_NE(font, nullptr) << "fonts-noto-cjk is part of the setup";
    // A width of 0 turns wrapping off, so only the line break splits the text.
    const std::vector<TextBitmap> lines = font->Render("シェーダー\nfailed", 40, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0].width, 4 * 30) << "five full-width characters";
    int lit = 0;
    // Coverage is one byte a pixel; only those more than about half covered count.
    for (uint8_t coverage : lines[0].coverage) lit += coverage > 128;
    EXPECT_GT(lit, 200);
    // Wrapping breaks a long line into several, none wider than asked.
    const std::vector<TextBitmap> wrapped = font->Render(std::string(60, 'W'), 40, 400);
    // The text has no spaces, so wrapping has to break inside a word.
    EXPECT_GT(wrapped.size(), 3u);
    for (const TextBitmap& line : wrapped) EXPECT_LE(line.width, 400);
}

TEST(PngImageTest, RoundTripsAndRejectsBrokenData) {
    PngImage image;
    image.width = 3;
    image.height = 2;
    // Six pixels of four bytes. Some are partly transparent: 1, 2, 3 at alpha 4 would not survive
    // being multiplied by alpha and back.
    image.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 128, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const rinto::test::TempDir temp("rinto-png");
    const std::string path = (temp / "image.png").string();
    ASSERT_TRUE(image.Save(path));
    PngImage loaded;
    ASSERT_TRUE(PngImage::Load(path, &loaded));
    EXPECT_EQ(loaded.width, 3);
    EXPECT_EQ(loaded.height, 2);
    EXPECT_EQ(loaded.rgba, image.rgba);
    std::filesystem::remove(path);

    // Starts like a PNG signature and then goes wrong.
    const uint8_t garbage[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(PngImage::Decode(garbage, sizeof(garbage), &loaded));
    // The image still held the 3 by 2 picture, so a failed decode has to clear it.
    EXPECT_EQ(loaded.width, 0);
    EXPECT_FALSE(PngImage::Load("/nonexistent.png", &loaded));
    // An image with no pixels is refused.
    EXPECT_FALSE(PngImage().Save(path));
}

class WidgetDrawTest : public rinto::test::GLTest {};

TEST_F(WidgetDrawTest, WidgetsDrawWhereTheyArePlaced) {
    std::unique_ptr<Painter> painter = Painter::Create();
    ASSERT_NE(painter, nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Stage stage(256, 256);
    // Blue track, green fill. The bar spans x 28 to 228 and y 10 to 30, so half full ends at x
    // 128.
    auto* bar = stage.Root().AddChild(std::make_unique<ProgressBar>(200, 20, 0xFF0000FF, 0xFF00FF00));
    bar->SetPosition(28, 10);
    bar->SetPercent(50);
    PngImage picture;
    picture.width = 2;
    picture.height = 2;
    // Top row red, bottom row white.
    picture.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    auto image = ImageWidget::FromImage(picture);
    ASSERT_NE(image, nullptr);
    image->SetSize(64, 64);
    // Anchored by its top left corner at the stage's top, the image covers x 0 to 64 and y 192 to
    // 256.
    image->SetAnchor(0, 1);
    image->SetPosition(0, 256);
    stage.Root().AddChild(std::move(image));
    auto* text = stage.Root().AddChild(std::make_unique<TextWidget>("あ", 64));
    text->SetPosition(150, 120);

    stage.Render(*painter);
    // 30 lies in the filled part, 28 to 128, and 220 in the rest.
    EXPECT_EQ(ReadPixel(30, 20), 0xFF00FF00u) << "filled half";
    EXPECT_EQ(ReadPixel(220, 20), 0xFF0000FFu) << "track";
    // The red row fills the upper half, y 224 to 256, and the white one the lower. Both probes
    // keep away from the middle, where the colours could blend.
    EXPECT_EQ(ReadPixel(20, 250), 0xFFFF0000u) << "the picture's top row at the top";
    EXPECT_EQ(ReadPixel(20, 196), 0xFFFFFFFFu);
    int lit = 0;
    // Tests the low byte, blue, which the black background leaves at 0.
    for (uint32_t pixel : ReadPixels(150, 120, 64, 64)) lit += (pixel & 0xFF) > 200;
    EXPECT_GT(lit, 100) << "the kana is drawn";
    // Right of the image, above the bar and left of the text, so the background must show.
    EXPECT_EQ(ReadPixel(100, 150), 0xFF000000u);
}

}  // namespace
}  // namespace host
