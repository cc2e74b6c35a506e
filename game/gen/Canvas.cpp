/*
 * Evaluates a shading function over a pixel grid and packs the result into an 8-bit RGBA image,
 * and supplies the colour, shape, noise and text functions a shader can be built from. Shape
 * functions return a distance that is positive inside; Edge turns it into coverage, and Paint lays
 * a colour over the existing one with that coverage. Draw calls the shader several times a pixel
 * and averages, then Save writes the image. Only TextMask holds data, filled once by its
 * constructor.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/FontRasterizer.h"

namespace rinto::gen {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// The edges must differ, or the division is by zero. They may be reversed for a falling ramp: from
// 10 to 0, x = 2.5 gives t = 0.75 and a result of about 0.84.
float SmoothStep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

float Edge(float inside) {
    // The half shift centres the ramp on the outline: -0.5 gives 0, 0 gives 0.5 and +0.5 gives 1.
    return Clamp01(inside + 0.5f);
}

Rgba Over(const Rgba& under, const Rgba& top) {
    const float a = top.a + under.a * (1 - top.a);
    // Avoids 0/0 below, and keeps the tint of `under` for later filtering.
    if (a <= 0) return {under.r, under.g, under.b, 0};
    // Dividing by the combined alpha returns to straight colour. With both alphas 0.5, a is 0.75
    // and the top weighs 2/3, the lower 1/3.
    auto channel = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), a};
}

Rgba Paint(const Rgba& under, Rgba colour, float coverage) {
    colour.a *= Clamp01(coverage);
    if (colour.a <= 0) return under;
    return Over(under, colour);
}

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
    // Exact for a circle only. With radii 10 and 5, a point 2 beyond the long end gives -1, so
    // that edge comes out softer.
    return (1 - d) * std::min(rx, ry);
}

float Box(float x, float y, float x0, float y0, float x1, float y1) {
    return std::min({x - x0, x1 - x, y - y0, y1 - y});
}

float RoundBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    // std::clamp needs its bounds in order, so the radius must not exceed half the shorter side.
    const float cx = std::clamp(x, x0 + radius, x1 - radius);
    const float cy = std::clamp(y, y0 + radius, y1 - radius);
    const float inside = Box(x, y, x0, y0, x1, y1);
    if (x >= x0 + radius && x <= x1 - radius) return inside;
    if (y >= y0 + radius && y <= y1 - radius) return inside;
    return radius - std::hypot(x - cx, y - cy);
}

float Capsule(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    // A segment of zero length takes t = 0 and becomes a dot around its first point.
    const float t = length2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / length2) : 0;
    return radius - std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
}

float Star(float x, float y, float cx, float cy, float radius) {
    const float sector = 2 * kPi / 5;
    // Folded into the half sector between a point (angle 0) and the next inner corner.
    float a = std::fmod(std::atan2(x - cx, cy - y) + 4 * kPi, sector);
    a = std::min(a, sector - a);
    const float inner = radius * 0.45f;
    const float px = radius, py = 0;
    const float ex = inner * std::cos(sector / 2) - px, ey = inner * std::sin(sector / 2) - py;
    // Where the ray at angle a meets the edge from the point to the corner.
    const float dx = std::cos(a), dy = std::sin(a);
    // Crossing both sides with the edge direction (ex, ey) leaves only the distance along the ray;
    // at angle 0 it equals the radius.
    const float boundary = (px * ey - py * ex) / (dx * ey - dy * ex);
    // The edge is steep against the ray near the point; half the radial gap is close enough.
    return (boundary - std::hypot(x - cx, y - cy)) * 0.5f;
}

float Hash(int x, int y) {
    // Unsigned arithmetic wraps by definition, so negative coordinates work too. The value depends
    // on the point alone, which lets neighbouring cells agree on their shared corners.
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xFFFF) / 65535.0f;
}

namespace {

float LatticeNoise(float x, float y, bool smooth) {
    // floor, not a plain cast, keeps cells continuous below zero: -0.25 falls in cell -1 with
    // fraction 0.75.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    if (smooth) {
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
    }
    const float a = Mix(Hash(ix, iy), Hash(ix + 1, iy), fx);
    const float b = Mix(Hash(ix, iy + 1), Hash(ix + 1, iy + 1), fx);
    return Mix(a, b, fy);
}

}  // namespace

float ValueNoise(float x, float y) {
    return LatticeNoise(x, y, false);
}

float SmoothNoise(float x, float y) {
    return LatticeNoise(x, y, true);
}

TextMask::TextMask(const std::string& fontPath, const std::string& utf8, int pixelSize) {
    std::unique_ptr<host::FontRasterizer> font = host::FontRasterizer::Open(fontPath);
    // On failure the size stays 0 x 0, so At gives 0 everywhere and the text is simply absent;
    // callers can tell from Width.
    if (!font) return;
    const std::vector<host::TextBitmap> lines = font->Render(utf8, pixelSize, 0);
    if (lines.empty()) return;
    width_ = lines[0].width;
    height_ = lines[0].height;
    coverage_.resize(size_t(width_) * size_t(height_));
    for (size_t i = 0; i < coverage_.size(); ++i) coverage_[i] = float(lines[0].coverage[i]) / 255.0f;
}

float TextMask::Texel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return coverage_[size_t(y) * size_t(width_) + size_t(x)];
}

float TextMask::At(float x, float y) const {
    // Texel centres lie at half coordinates, so At(0.5, 0.5) returns texel (0, 0) unblended.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    return Mix(Mix(Texel(ix, iy), Texel(ix + 1, iy), tx), Mix(Texel(ix, iy + 1), Texel(ix + 1, iy + 1), tx),
               ty);
}

host::PngImage Draw(int width, int height, const Shader& shade, Transparent transparent) {
    host::PngImage image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba sum;
            for (float sy : {0.25f, 0.75f}) {
                for (float sx : {0.25f, 0.75f}) {
                    const Rgba c = shade(float(x) + sx, float(y) + sy);
                    // Colours are weighted by alpha so that clear samples add no tint: one opaque
                    // red sample and three clear ones give pure red at alpha 0.25.
                    sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
                }
            }
            Rgba colour;
            if (sum.a > 0) {
                const float w = 1 / sum.a;
                colour = {sum.r * w, sum.g * w, sum.b * w, sum.a / 4};
            } else if (transparent == Transparent::kKeepTint) {
                colour = shade(float(x) + 0.5f, float(y) + 0.5f);
                // The centre may be covered even though all four samples missed, so alpha is
                // forced back to 0.
                colour.a = 0;
            }
            // Clamping comes before narrowing, since 1.2 would become 306 and wrap to 50.
            image.rgba.push_back(uint8_t(std::lround(255 * Clamp01(colour.r))));
            image.rgba.push_back(uint8_t(std::lround(255 * Clamp01(colour.g))));
            image.rgba.push_back(uint8_t(std::lround(255 * Clamp01(colour.b))));
            image.rgba.push_back(uint8_t(std::lround(255 * Clamp01(colour.a))));
        }
    }
    return image;
}

bool Save(const host::PngImage& image, const std::string& path, const char* program) {
    if (image.Save(path)) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
    return false;
}

}  // namespace rinto::gen
