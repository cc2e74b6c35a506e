// RGBA colour of four floats, nominally 0 ... 1, and its packing to 32-bit words.
#pragma once

#include <cstdint>

namespace rinto {

class Color {
public:
    Color() = default;
    Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

    // Exact comparison of all four components.
    bool IsEqual(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    Color Add(const Color& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    Color Sub(const Color& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    Color Mul(const Color& c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
    Color Mul(float s) const { return {r * s, g * s, b * s, a * s}; }
    // Each component clamped to 0 ... 1.
    Color Saturate() const;
    // Grey by luma weights 0.299, 0.587, 0.114; alpha kept.
    Color Monochrome() const;
    // this + (target - this) x t, with a factor per component.
    Color Lerp(const Color& target, const Color& t) const;

    // 0xAARRGGBB. Each channel is component x 255 truncated toward zero, clamped to 0 ... 255
    // (NaN counts as 0).
    static uint32_t ToARGB(const Color& c);
    static Color FromARGB(uint32_t argb);
    // 0xRRGGBBAA, the same rules.
    static uint32_t ToRGBA(const Color& c);
    static Color FromRGBA(uint32_t rgba);

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

}  // namespace rinto
