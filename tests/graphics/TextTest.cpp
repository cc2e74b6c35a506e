/*
 * Checks Text and FontTexture against a font built in memory, whose simple metrics let sizes, quad
 * counts and pixels be worked out by hand. The suite set-up creates the GL state, the shaders and
 * then the font, and tear-down undoes them in reverse. Some tests follow glyph reference counts
 * through the shared cache, always relative to the count at their start. Others compare layout
 * results, read drawn pixels back, or count draw calls per frame.
 */
#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Color.h"
#include "fnt/FontBuilder.h"
#include "graphics/Font.h"
#include "graphics/FontTexture.h"
#include "graphics/Shaders.h"
#include "graphics/Text.h"
#include "host/FrameStats.h"
#include "message/MessageTextLayouter.h"
#include "message/MessageTextParser.h"
#include "support/GLTest.h"

namespace rinto::test {
namespace {

// Ascent 8 + descent 2: a font size of 10 draws font pixels 1:1. Every glyph is a solid 6 × 6
// square standing on the baseline, with the builder's one pixel of clear margin around it, and
// an advance of 10; the space has no box.
std::unique_ptr<Font> MakeBoxFont() {
    tool::FontBuilder builder(10, 8, 2);
    std::string error;
    for (char32_t code : std::u32string(U"ABCあいう")) {
        tool::FontBuilder::Glyph glyph;
        glyph.code = code;
        // The box starts one pixel left of the pen and its top is 7 above the baseline. With the
        // one-pixel margin taken off, the ink runs from 0 to 6 in x and from 6 above the baseline
        // down to it.
        glyph.bearingX = -1;
        glyph.bearingY = 7;
        glyph.boxWidth = glyph.boxHeight = 8;
        glyph.advance = 10;
        glyph.coverage.assign(64, 0);
        // Rows and columns 1 to 6 are filled; 0 and 7 stay clear as the margin of the 8 × 8 box.
        for (int y = 1; y < 7; ++y) {
            for (int x = 1; x < 7; ++x) glyph.coverage[y * 8 + x] = 255;
        }
        builder.AddGlyph(glyph, &error);
    }
    tool::FontBuilder::Glyph space;
    space.code = ' ';
    space.advance = 5;
    builder.AddGlyph(space, &error);
    const std::vector<u8> file = builder.Build(true);
    return std::make_unique<Font>(file.data(), static_cast<unsigned>(file.size()));
}

Text::Attribute MakeAttribute(bool border) {
    Text::Attribute attribute;
    // Wide enough for twenty advances of 10, so text stays on one line unless a test narrows it.
    attribute.width = 200;
    attribute.fontSize = 10;
    attribute.border = border;
    attribute.wordWrap = 1;
    return attribute;
}

class TextTest : public GLTest {
protected:
    // The base class goes first because the shaders need a current GL context. The font comes last
    // and is released first.
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        ASSERT_TRUE(Shaders::Initialize());
        font_ = MakeBoxFont();
    }
    static void TearDownTestSuite() {
        // The pointer is static, so without this the font would live on past the GL context.
        font_.reset();
        Shaders::Finalize();
        GLTest::TearDownTestSuite();
    }

    static std::unique_ptr<Font> font_;
};

std::unique_ptr<Font> TextTest::font_;

TEST_F(TextTest, TextsShareGlyphTexturesUntilTheLastOneGoes) {
    // Counts are compared with this value, so glyphs that something else holds in the cache do not
    // matter.
    const size_t before = FontTexture::CachedGlyphCount();
    Text a;
    Text b;
    a.SetText(font_.get(), "AB", MakeAttribute(false));
    b.SetText(font_.get(), "BC", MakeAttribute(false));
    // Four glyphs are laid out but B is common to both texts, so the cache grows by three.
    EXPECT_EQ(FontTexture::CachedGlyphCount(), before + 3);
    ASSERT_EQ(a.GetChars().size(), 2u);
    ASSERT_EQ(b.GetChars().size(), 2u);
    const unsigned shared = a.GetChars()[1].glyph->texture;
    EXPECT_EQ(shared, b.GetChars()[0].glyph->texture);
    EXPECT_NE(shared, 0u);

    // Only A loses its last user here. B is still held by the other text, so its texture must
    // survive under the same name.
    a.ClearText();
    EXPECT_FALSE(a);
    EXPECT_EQ(FontTexture::CachedGlyphCount(), before + 2);
    EXPECT_TRUE(glIsTexture(shared));
    EXPECT_EQ(b.GetChars()[0].glyph->texture, shared);

    b.ClearText();
    EXPECT_EQ(FontTexture::CachedGlyphCount(), before);
    EXPECT_FALSE(glIsTexture(shared));
}

TEST_F(TextTest, GlyphRefsCountReferences) {
    const size_t before = FontTexture::CachedGlyphCount();
    FontTexture::GlyphRef ref(font_.get(), U'あ');
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->refCount, 1);
    {
        FontTexture::GlyphRef copy = ref;
        EXPECT_EQ(ref->refCount, 2);
        // A move hands the reference over: the source becomes empty and the count stays at 2, one
        // for ref and one for moved.
        FontTexture::GlyphRef moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(ref->refCount, 2);
        // Self-assignment must not release the reference before taking it again.
        moved = moved;
        EXPECT_EQ(ref->refCount, 2);
    }
    EXPECT_EQ(ref->refCount, 1);
    // A failed Create still gives up the glyph held before, which is why the cache is back at its
    // starting count afterwards.
    EXPECT_FALSE(ref.Create(font_.get(), U'ん'));  // the font lacks it
    EXPECT_FALSE(ref);
    EXPECT_EQ(FontTexture::CachedGlyphCount(), before);
    EXPECT_FALSE(FontTexture::GlyphRef(nullptr, U'A'));
}

TEST_F(TextTest, GlyphWithoutBitmapIsCachedWithoutTexture) {
    const size_t before = FontTexture::CachedGlyphCount();
    FontTexture::GlyphRef space(font_.get(), U' ');
    ASSERT_TRUE(space) << "the font has the space; it only has nothing to draw";
    // Texture 0 stands for nothing to draw, while the advance of 5 is still there for the layout.
    EXPECT_EQ(space->texture, 0u);
    EXPECT_EQ(space->advance, 5u);
    EXPECT_EQ(FontTexture::CachedGlyphCount(), before + 1);
    space.Destroy();
    EXPECT_EQ(FontTexture::CachedGlyphCount(), before);
}

TEST_F(TextTest, BorderAddsFourPixelsAndShiftsTheGlyphsByTwo) {
    Text plain;
    Text bordered;
    plain.SetText(font_.get(), "AB", MakeAttribute(false));
    bordered.SetText(font_.get(), "AB", MakeAttribute(true));
    // Two advances of 10 give 20, and ascent 8 plus descent 2 gives 10. The border adds 2 on each
    // side, hence 24 × 14.
    EXPECT_FLOAT_EQ(plain.GetContentSize().width, 20);
    EXPECT_FLOAT_EQ(plain.GetContentSize().height, 10);
    EXPECT_FLOAT_EQ(bordered.GetContentSize().width, 24);
    EXPECT_FLOAT_EQ(bordered.GetContentSize().height, 14);
    ASSERT_EQ(bordered.GetChars().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(bordered.GetChars()[i].x, plain.GetChars()[i].x + 2);
        EXPECT_FLOAT_EQ(bordered.GetChars()[i].y, plain.GetChars()[i].y + 2);
    }
    // The scale covers the border too: 24 × 2 = 48 and 14 × 3 = 42.
    bordered.SetScale(2, 3);
    EXPECT_FLOAT_EQ(bordered.GetContentSize().width, 48);
    EXPECT_FLOAT_EQ(bordered.GetContentSize().height, 42);
}

TEST_F(TextTest, MaxLinesCutsAWrappedParagraph) {
    Text::Attribute attribute = MakeAttribute(false);
    // Three advances of 10 fill a line, so the six glyphs wrap into two lines. A limit of 1 keeps
    // the first three, and 0 means no limit.
    attribute.width = 30;
    attribute.maxLines = 1;
    Text text;
    text.SetText(font_.get(), "ABCあいう", attribute);
    EXPECT_EQ(text.GetChars().size(), 3u);
    attribute.maxLines = 0;
    text.SetText(font_.get(), "ABCあいう", attribute);
    EXPECT_EQ(text.GetChars().size(), 6u);
    text.SetText(font_.get(), "A Bん", attribute);  // no quad for a space or a missing glyph
    EXPECT_EQ(text.GetChars().size(), 2u);
    // A, space and B advance 10 + 5 + 10; the missing glyph adds no width.
    EXPECT_FLOAT_EQ(text.GetContentSize().width, 25);
}

TEST_F(TextTest, DrawsTheGlyphsWithGradientAndBorder) {
    Text text;
    text.SetText(font_.get(), "A", MakeAttribute(true));
    text.SetLocation(Point(100, 100));
    text.SetTextColor(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
    text.SetBorderColor(Color(0, 1, 0, 1));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    text.Render(Size(kWidth, kHeight));
    // The ink spans x 102..108 and y 104..110 (baseline 8 + 2); the outline reaches 1.5 px further.
    auto pixel = [](int x, int y) { return ReadPixel(x, kHeight - 1 - y); };
    // Pixels read as 0xAARRGGBB, so a shift by 16 gives red and the low byte gives blue.
    const uint32_t top = pixel(105, 105);
    const uint32_t bottom = pixel(105, 109);
    EXPECT_GT((top >> 16) & 0xFF, (bottom >> 16) & 0xFF);  // red at the top, blue at the bottom
    EXPECT_LT(top & 0xFF, bottom & 0xFF);
    // Each point lies in the first pixel outside one edge of the ink, within reach of the outline.
    for (auto [x, y] : {std::pair{101, 106}, {108, 106}, {105, 103}, {105, 110}}) {
        EXPECT_EQ(pixel(x, y), 0xFF00FF00u) << x << "," << y;  // green outline all around
    }
    EXPECT_EQ(pixel(98, 106), 0u);
    EXPECT_EQ(pixel(105, 100), 0u);

    // Anchored at its bottom-right corner and doubled, the same text ends at the location.
    glClear(GL_COLOR_BUFFER_BIT);
    text.SetAnchorPoint(Point(1, 1));
    text.SetScale(2);
    text.Render(Size(kWidth, kHeight));
    // Content 14 × 14 doubled ends at (100, 100); the ink, at 2..8 × 4..10 within it, lands at
    // 76..88 × 80..92.
    EXPECT_EQ(pixel(82, 86) >> 24, 0xFFu);
    // Doubled, the outline reaches 3 pixels past the ink, to 91 and 95. This point is still inside
    // the content box but must stay clear.
    EXPECT_EQ(pixel(95, 95), 0u);
    EXPECT_EQ(pixel(102, 102), 0u);
    EXPECT_EQ(pixel(70, 86), 0u);
}

TEST_F(TextTest, ZeroAlphaSkipsItsPass) {
    Text text;
    text.SetText(font_.get(), "AB", MakeAttribute(true));
    struct Case {
        const char* name;
        float borderAlpha;
        float textAlpha;
        // Each pass that runs takes two calls for the two glyphs, so both passes together make 4.
        uint32_t draws;
    } cases[] = {
        {"both passes", 1, 1, 4},
        {"no border pass", 0, 1, 2},
        {"no text pass", 1, 0, 2},
        {"nothing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.SetBorderColor(Color(0, 0, 0, c.borderAlpha));
        text.SetTextColor(Color(1, 1, 1, c.textAlpha));
        // Ending the frame starts a fresh count, so the figure read below belongs to this one
        // Render.
        host::FrameStats::EndFrame();
        text.Render(Size(kWidth, kHeight));
        EXPECT_EQ(host::FrameStats::Current().drawCalls, c.draws);
    }
    Text plain;
    plain.SetText(font_.get(), "AB", MakeAttribute(false));
    host::FrameStats::EndFrame();
    plain.Render(Size(kWidth, kHeight));
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 2u);  // no border flag, no border pass
}

}  // namespace
}  // namespace rinto::test
