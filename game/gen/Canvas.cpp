#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rinto::gen {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
float Edge(float inside) { return Clamp01(inside + 0.5f); }

Rgba Over(const Rgba& under, const Rgba& top) {
    const float a = top.a + under.a * (1 - top.a);
    if (a <= 0) return {under.r, under.g, under.b, 0};
    auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

Rgba Paint(const Rgba& under, Rgba colour, float coverage) {
    colour.a *= Clamp01(coverage);
    return Over(under, colour);
}

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (1 - d) * std::min(rx, ry);
}

float Box(float x, float y, float x0, float y0, float x1, float y1) {
    return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

float Capsule(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / length2) : 0.0f;
    return radius - std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

float Hash(int x, int y) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xFFFF) / 65535.0f;
}

float Noise(float x, float y) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - float(ix), fy = y - float(iy);
    const float a = Mix(Hash(ix, iy), Hash(ix + 1, iy), fx), b = Mix(Hash(ix, iy + 1), Hash(ix + 1, iy + 1), fx);
    return Mix(a, b, fy);
}

host::PngImage Draw(int width, int height, const std::function<Rgba(float x, float y)>& shade,
                    Transparent transparent) {
    host::PngImage image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba sum;
            for (float sy : {0.25f, 0.75f}) {
                for (float sx : {0.25f, 0.75f}) {
                    const Rgba c = shade(float(x) + sx, float(y) + sy);
                    sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
                }
            }
            Rgba out = {0, 0, 0, sum.a / 4};
            if (sum.a > 0) {
                const float w = 1 / sum.a;
                out.r = sum.r * w, out.g = sum.g * w, out.b = sum.b * w;
            } else if (transparent == Transparent::KeepTint) {
                const Rgba tint = shade(float(x) + 0.5f, float(y) + 0.5f);
                out.r = tint.r, out.g = tint.g, out.b = tint.b;
            }
            for (float v : {out.r, out.g, out.b, out.a}) image.rgba.push_back(uint8_t(std::lround(255 * Clamp01(v))));
        }
    }
    return image;
}

}  // namespace rinto::gen
