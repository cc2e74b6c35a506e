/*
 * Clamps, greys, blends and packs colours without changing the source object. Packing and
 * unpacking go through one pair of helpers, so both word layouts share the same scaling and differ
 * only in the shifts.
 */
#include "base/Color.h"

#include <algorithm>

namespace rinto {
namespace {

uint32_t ToByte(float component) {
    const float scaled = component * 255.0f;
    // Written so that NaN fails the first test; a float-to-int cast of it would be undefined.
    if (!(scaled > 0.0f)) return 0;
    // Tested before the cast, so infinity and values too large for the integer never reach it. In
    // between the fraction is dropped: 0.5 gives 127.5 and so 127.
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}

float FromByte(uint32_t word, int shift) {
    return static_cast<float>((word >> shift) & 0xFFu) * (1.0f / 255.0f);
}

}  // namespace

Color Color::Saturate() const {
    return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
            std::clamp(a, 0.0f, 1.0f)};
}

Color Color::Monochrome() const {
    const float grey = 0.299f * r + 0.587f * g + 0.114f * b;
    return {grey, grey, grey, a};
}

// Alpha is blended too, by t.a; factors outside 0 ... 1 extrapolate, since nothing is clamped
// here.
Color Color::Lerp(const Color& target, const Color& t) const {
    return Add(target.Sub(*this).Mul(t));
}

uint32_t Color::ToARGB(const Color& c) {
    return ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
}

Color Color::FromARGB(uint32_t argb) {
    return {FromByte(argb, 16), FromByte(argb, 8), FromByte(argb, 0), FromByte(argb, 24)};
}

uint32_t Color::ToRGBA(const Color& c) {
    return ToByte(c.r) << 24 | ToByte(c.g) << 16 | ToByte(c.b) << 8 | ToByte(c.a);
}

Color Color::FromRGBA(uint32_t rgba) {
    return {FromByte(rgba, 24), FromByte(rgba, 16), FromByte(rgba, 8), FromByte(rgba, 0)};
}

}  // namespace rinto
