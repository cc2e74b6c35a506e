/*
 * Colours are packed to 32-bit integers in two byte orders, unpacked again and combined
 * arithmetically, with attention to rounding, clamping and NaN. The geometry types are checked for
 * their null values, which are marked by NaN and so cannot be found with an ordinary comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/Color.h"
#include "base/Rect.h"

namespace rinto {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ColorTest, PacksByTruncatingAndClamping) {
    struct Case {
        Color in;
        uint32_t argb;
        uint32_t rgba;
    };
    // Each component is clamped to 0..1, multiplied by 255 and cut to an integer. In the third row
    // 0.999 gives 254.7 and becomes FE, 0.004 gives 1.02 and becomes 1, and 0.0039 gives 0.99 and
    // becomes 0. NaN packs as 0, and infinities clamp like other values out of range.
    const Case cases[] = {
        {{1, 0.5f, 0, 1}, 0xFFFF7F00u, 0xFF7F00FFu},  // 127.5 truncates to 127
        {{2, -1, 0, 1}, 0xFFFF0000u, 0xFF0000FFu},
        {{0.999f, 0.004f, 0.0039f, 0}, 0x00FE0100u, 0xFE010000u},
        {{0, 0, 1, 0.2f}, 0x330000FFu, 0x0000FF33u},
        {{kNaN, 1, kNaN, kNaN}, 0x0000FF00u, 0x00FF0000u},
        {{INFINITY, -INFINITY, 0, 1}, 0xFFFF0000u, 0xFF0000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.r << ", " << c.in.g << ", " << c.in.b << ", " << c.in.a);
        EXPECT_EQ(Color::ToARGB(c.in), c.argb);
        EXPECT_EQ(Color::ToRGBA(c.in), c.rgba);
    }
}

TEST(ColorTest, UnpacksAndRoundTripsEveryByte) {
    EXPECT_TRUE(Color::FromARGB(0xFF000000u).IsEqual(Color(0, 0, 0, 1)));
    EXPECT_TRUE(Color::FromRGBA(0x000000FFu).IsEqual(Color(0, 0, 0, 1)));
    const Color c = Color::FromARGB(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 64 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
    // A packed colour that goes through floats must come back unchanged, or colours drift.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        // Over the loop each of the four channels passes through all 256 values. As packing
        // truncates, a product that fell just short of a whole number would lose one step here.
        const uint32_t argb = byte << 24 | (255 - byte) << 16 | byte << 8 | (byte ^ 0x5A);
        ASSERT_EQ(Color::ToARGB(Color::FromARGB(argb)), argb) << byte;
        ASSERT_EQ(Color::ToRGBA(Color::FromRGBA(argb)), argb) << byte;
    }
}

TEST(ColorTest, Arithmetic) {
    const Color a(0.2f, 0.4f, 0.6f, 0.8f);
    const Color b(1, 0, 0.5f, 0);
    // Add does not clamp, so red reaches 1.2; bringing it back into range is left to Saturate.
    EXPECT_TRUE(a.Add(b).IsEqual(Color(1.2f, 0.4f, 1.1f, 0.8f)));
    EXPECT_TRUE(a.Sub(a).IsEqual(Color(0, 0, 0, 0)));
    EXPECT_FALSE(a.IsEqual(Color(0.2f, 0.4f, 0.6f, 0.81f)));
    const Color product = a.Mul(b);
    EXPECT_FLOAT_EQ(product.r, 0.2f);
    EXPECT_FLOAT_EQ(product.b, 0.3f);
    EXPECT_FLOAT_EQ(a.Mul(2).a, 1.6f);
    EXPECT_TRUE(Color(1.5f, -0.5f, 0.5f, 2).Saturate().IsEqual(Color(1, 0, 0.5f, 1)));

    const Color grey = Color(1, 0.5f, 0.25f, 0.3f).Monochrome();
    // Red, green and blue all become the weighted sum 0.299 + 0.2935 + 0.0285 = 0.621, and alpha
    // is carried over.
    const float luma = 0.299f + 0.587f * 0.5f + 0.114f * 0.25f;
    EXPECT_FLOAT_EQ(grey.r, luma);
    EXPECT_FLOAT_EQ(grey.g, luma);
    EXPECT_FLOAT_EQ(grey.b, luma);
    EXPECT_FLOAT_EQ(grey.a, 0.3f);

    // The factor is per component.
    const Color mixed = a.Lerp(b, Color(0, 1, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(mixed.r, 0.2f);
    EXPECT_FLOAT_EQ(mixed.g, 0);
    // Blue goes half way from 0.6 to 0.5, and alpha a quarter of the way from 0.8 to 0.
    EXPECT_FLOAT_EQ(mixed.b, 0.55f);
    EXPECT_FLOAT_EQ(mixed.a, 0.6f);
}

TEST(GeometryTest, NullValuesAreRecognisedByNaN) {
    EXPECT_TRUE(Point::Null.IsNull());
    EXPECT_TRUE(std::isnan(Point::Null.x) && std::isnan(Point::Null.y));
    EXPECT_FALSE(Point::Zero.IsNull());
    EXPECT_EQ(Point::Zero.x, 0);
    EXPECT_TRUE(Size::Null.IsNull());
    EXPECT_FALSE(Size::Empty.IsNull());
    EXPECT_EQ(Size::Empty.height, 0);
    EXPECT_TRUE(Rect::Null.IsNull());
    EXPECT_TRUE(Rect::Null.origin.IsNull() && Rect::Null.size.IsNull());
    EXPECT_FALSE(Rect(1, 2, 3, 4).IsNull());
    // A null size alone makes the rectangle null, and likewise a NaN in x alone makes the point
    // null.
    EXPECT_TRUE(Rect(Point(1, 2), Size::Null).IsNull());
    EXPECT_TRUE(Point(kNaN, 0).IsNull());
}

}  // namespace
}  // namespace rinto
