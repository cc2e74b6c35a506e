// Draws the demo's movies as numbered PNG pictures (and writes their sound as a WAV) for
// `rinto-tool movie encode`. Run by the build: rinto-movie-gen NAME OUTDIR SERIF_FONT SANS_FONT
//
//   opening  the opening, played full screen: dawn over the hills, falling petals, the title,
//            the theme's first bars
//   sakura   a story movie shown in a layer: petals against a spring sky, wind and chimes
//   hoshi    a movie without sound: a night sky with a shooting star
//
// Pictures go to OUTDIR/frames/NNNN.png, 960 x 540 at 30 a second; sound to OUTDIR/sound.wav,
// 48 kHz stereo, only for the movies that have it. Everything comes from fixed seeds, so every
// build makes the same movies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "MusicPiece.h"
#include "Noise.h"
#include "SoundEffects.h"
#include "host/Files.h"
#include "host/FontRasterizer.h"
#include "host/PngImage.h"
#include "host/audio/WavWriter.h"

namespace {

// Canvas planes, ridge arrays, the cloud plane and the saved PNG all take their sizes from these
// two, and Canvas indexes its pixels as y * kWidth + x.
constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kFramesPerSecond = 30;
// The theme, the chimes, the fades and the WAV are all timed by this one rate, so a change here
// moves them together.
constexpr unsigned kSoundRate = 48000;
constexpr float kPi = 3.14159265f;

// Components may go above 1: Add sums without a limit and the opening's horizon has a red of 1.10.
// ToPng brings them back into range.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// `t` is not clamped, so a value outside 0 … 1 runs past the ends; callers limit it where that
// matters, as Paint does with its coverage.
float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}
// Gives 0 up to `from`, 1 from `to` on, and an S-curve that is flat at both ends in between.
// Smooth(1.0, 2.3, 1.65) has t = 0.5 and returns 0.25 * 2 = 0.5. The two limits must differ, or
// the division is by zero.
float Smooth(float from, float to, float x) {
    const float t = Clamp01((x - from) / (to - from));
    return t * t * (3 - 2 * t);
}
// Scrambles `n` with wrapping unsigned arithmetic into a repeatable value from 0 to 1, both ends
// included. It keeps no state, so a shape drawn from the same number gets the same place and size
// in each frame. The low 24 bits are used because a float holds them exactly.
float Hash(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xFFFFFF) / float(0xFFFFFF);
}

// A picture in linear floats, drawn with a few shapes.
class Canvas {
public:
    // Rgb's defaults make a new canvas black.
    Canvas() : pixels_(size_t(kWidth) * kHeight) {}

    // Does no bounds check; Paint and Add test the coordinates before they come here.
    Rgb& At(int x, int y) { return pixels_[size_t(y) * kWidth + size_t(x)]; }
    // Replaces whole rows instead of blending, so it has to run before anything else is drawn on
    // the canvas.
    void Rows(const std::function<Rgb(int y)>& colour) {
        for (int y = 0; y < kHeight; ++y) {
            const Rgb c = colour(y);
            std::fill(pixels_.begin() + ptrdiff_t(y) * kWidth, pixels_.begin() + ptrdiff_t(y + 1) * kWidth,
                      c);
        }
    }
    void CopyFrom(const Canvas& other) { pixels_ = other.pixels_; }

    // Paints `c` over the pixel with coverage `a`.
    void Paint(int x, int y, const Rgb& c, float a) {
        // Shapes may hand in pixels off the screen or coverage of zero and below; both are dropped
        // here. Coverage above 1 is capped below so that Mix cannot overshoot the colour.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || a <= 0) return;
        Rgb& p = At(x, y);
        p = Mix(p, c, std::min(a, 1.0f));
    }
    // Light is summed, not blended, so overlapping glows brighten one another and the strength has
    // no upper limit.
    void Add(int x, int y, const Rgb& c, float a) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || a <= 0) return;
        Rgb& p = At(x, y);
        p.r += c.r * a;
        p.g += c.g * a;
        p.b += c.b * a;
    }

    // A soft light: strength falls off to 0 at `radius`.
    void Glow(float cx, float cy, float radius, const Rgb& c, float strength) {
        // The box's corners lie outside the circle. Without the d < 1 test the squared falloff
        // would rise again there. Half way out the light has a quarter of its strength.
        ForBox(cx, cy, radius, radius, [&](int x, int y, float dx, float dy) {
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d < 1) Add(x, y, c, strength * (1 - d) * (1 - d));
        });
    }
    // A disc with an antialiased edge, painted over.
    void Disc(float cx, float cy, float radius, const Rgb& c, float alpha) {
        // Coverage is 0.5 exactly at `radius` and reaches 0 half a pixel further out, so the box
        // is one pixel larger. With radius 22, a pixel centre at 21.5 is fully covered and one at
        // 22.5 is untouched.
        ForBox(cx, cy, radius + 1, radius + 1, [&](int x, int y, float dx, float dy) {
            Paint(x, y, c, alpha * Clamp01(radius - std::sqrt(dx * dx + dy * dy) + 0.5f));
        });
    }
    // An out-of-focus light: a disc whose edge fades over a quarter of its radius.
    void Bokeh(float cx, float cy, float radius, const Rgb& c, float alpha) {
        // The fade runs inwards: full up to 0.75 of the radius, zero at the radius itself, so the
        // box needs no extra pixel.
        ForBox(cx, cy, radius, radius, [&](int x, int y, float dx, float dy) {
            const float d = std::sqrt(dx * dx + dy * dy);
            Paint(x, y, c, alpha * Clamp01((radius - d) / (radius * 0.25f)));
        });
    }
    // A cherry petal: an ellipse `size` long, turned by `angle`, with the notch at its tip.
    void Petal(float cx, float cy, float size, float angle, float flip, const Rgb& c, float alpha) {
        const float ca = std::cos(angle), sa = std::sin(angle);
        // `flip` is the cosine of the petal's tumbling, and its sign does not matter. The floor of
        // 0.25 keeps a petal seen edge-on from vanishing.
        const float width = size * 0.62f * std::max(0.25f, std::abs(flip));
        ForBox(cx, cy, size + 1, size + 1, [&](int x, int y, float dx, float dy) {
            // (u, v) are the pixel's offsets along and across the petal, in units of its
            // half-axes: the ellipse's edge is at distance 1 and the tip at u = 1. `size` is
            // therefore the reach from centre to tip.
            const float u = (dx * ca + dy * sa) / size;
            const float v = (-dx * sa + dy * ca) / width;
            float inside = 1 - std::sqrt(u * u + v * v);
            // The notch: a small bite out of the far tip.
            if (u > 0.6f) inside = std::min(inside, std::abs(v) * 1.8f - (u - 0.75f) * 0.6f);
            // `inside` is a fraction of the ellipse, so it is scaled by the shorter half-axis to
            // come out roughly in pixels. With a half-axis of 10, an `inside` of 0.05 is half a
            // pixel and gives full coverage; -0.05 gives none.
            const float edge = Clamp01(inside * std::min(size, width) + 0.5f);
            const float shade = 1 - 0.25f * Clamp01(-u);  // deeper pink at the base
            // At the base `shade` is 0.75: green drops to 75 % and blue to 97.5 %, while red
            // stays.
            Paint(x, y, {c.r, c.g * shade, c.b * (0.9f + 0.1f * shade)}, alpha * edge);
        });
    }
    // Text coverage painted in `c` with its top-left at (left, top); `glow` is a blurred copy
    // added under it in `glowColour`.
    void Text(const host::TextBitmap& text, const std::vector<float>& glow, int left, int top, const Rgb& c,
              const Rgb& glowColour, float alpha) {
        // Saves the work for captions whose fade has not begun.
        if (alpha <= 0) return;
        for (int y = 0; y < text.height; ++y) {
            for (int x = 0; x < text.width; ++x) {
                // The same index reads both planes, so a glow must have exactly the bitmap's size;
                // an empty one means no glow.
                const size_t i = size_t(y) * size_t(text.width) + size_t(x);
                // The glow goes in first so that the letters painted next cover it.
                if (!glow.empty()) Add(left + x, top + y, glowColour, alpha * glow[i]);
                Paint(left + x, top + y, c, alpha * float(text.coverage[i]) / 255.0f);
            }
        }
    }

    host::PngImage ToPng(float brightness) const {
        host::PngImage image;
        image.width = kWidth;
        image.height = kHeight;
        image.rgba.resize(pixels_.size() * 4);
        for (size_t i = 0; i < pixels_.size(); ++i) {
            // A gentle curve keeps the lights from clipping hard.
            auto tone = [brightness](float v) {
                v *= brightness;
                // The curve maps 1 to exactly 1 and lifts the middle a little: 0.5 becomes 0.5 /
                // 1.075 * 1.15 = 0.535, stored as 136. Anything above 1 ends at 255. Brightness is
                // applied first, so 0 gives a black picture.
                return uint8_t(std::lround(255 * Clamp01(v / (1 + 0.15f * v) * 1.15f)));
            };
            image.rgba[i * 4] = tone(pixels_[i].r);
            image.rgba[i * 4 + 1] = tone(pixels_[i].g);
            image.rgba[i * 4 + 2] = tone(pixels_[i].b);
            image.rgba[i * 4 + 3] = 255;
        }
        return image;
    }

private:
    template <typename F>
    void ForBox(float cx, float cy, float rx, float ry, F f) {
        // The box is clipped to the screen. A shape wholly outside leaves the first bound above
        // the last, and the loops do not run.
        const int x0 = std::max(0, int(std::floor(cx - rx))),
                  x1 = std::min(kWidth - 1, int(std::ceil(cx + rx)));
        const int y0 = std::max(0, int(std::floor(cy - ry))),
                  y1 = std::min(kHeight - 1, int(std::ceil(cy + ry)));
        for (int y = y0; y <= y1; ++y) {
            // `f` gets the offset from the shape's centre to the pixel's centre, hence the half.
            // It sees the whole box and has to test its own outline.
            for (int x = x0; x <= x1; ++x) f(x, y, float(x) + 0.5f - cx, float(y) + 0.5f - cy);
        }
    }

    std::vector<Rgb> pixels_;
};

// One blossom: five petals round a yellow heart.
void Flower(Canvas& canvas, float cx, float cy, float size, float angle, const Rgb& petal, float alpha) {
    // Petals stand 72 degrees apart with their centres half a `size` out. Each reaches 0.55 of
    // `size` both ways, so the bases overlap slightly in the middle, where the disc drawn last
    // hides the join.
    for (int k = 0; k < 5; ++k) {
        const float a = angle + float(k) * 2 * kPi / 5;
        canvas.Petal(cx + std::cos(a) * size * 0.5f, cy + std::sin(a) * size * 0.5f, size * 0.55f, a, 1,
                     petal, alpha);
    }
    canvas.Disc(cx, cy, size * 0.16f, Mix(petal, Rgb{1.0f, 0.85f, 0.35f}, 0.8f), alpha);
}

// A bough from `from` to `to`, sagging by `bend`, thinning to its tip, with blossoms along it;
// the whole branch turns about its root by `sway` radians.
void Branch(Canvas& canvas, float fromX, float fromY, float toX, float toY, float bend, float thickness,
            float sway, const Rgb& bark, const Rgb& blossom, uint32_t seed) {
    const float cs = std::cos(sway), sn = std::sin(sway);
    auto turn = [&](float x, float y, float* outX, float* outY) {
        *outX = fromX + (x - fromX) * cs - (y - fromY) * sn;
        *outY = fromY + (x - fromX) * sn + (y - fromY) * cs;
    };
    // The two ends must differ, since the normal is divided by this length.
    const float length = std::hypot(toX - fromX, toY - fromY);
    const float nx = -(toY - fromY) / length, ny = (toX - fromX) / length;
    // `mid` is the control point of a quadratic curve, which passes at half the bend: 40 gives a
    // sag of 20 pixels. The normal turns with the direction of the bough, so one running to the
    // right sags with a positive bend and one running to the left with a negative bend.
    const float midX = (fromX + toX) / 2 + nx * bend, midY = (fromY + toY) / 2 + ny * bend;
    // Finds the point at `t` on the curve, moves it sideways along the chord's normal and then
    // applies the sway, so bark and blossoms turn as one.
    auto at = [&](float t, float offset, float* x, float* y) {
        const float u = 1 - t;
        turn(u * u * fromX + 2 * u * t * midX + t * t * toX + nx * offset,
             u * u * fromY + 2 * u * t * midY + t * t * toY + ny * offset, x, y);
    };
    // The bark is a row of 121 discs that overlap into a solid line. The opening's bough of about
    // 455 pixels has steps of under 4, and its thinnest disc, of radius 2.5, is still 5 across.
    for (int i = 0; i <= 120; ++i) {
        const float t = float(i) / 120;
        float x, y;
        at(t, 0, &x, &y);
        canvas.Disc(x, y, thickness * (1 - 0.75f * t), bark, 1);
    }
    for (int k = 0; k < 11; ++k) {
        const float t = 0.2f + 0.8f * float(k) / 10;
        // Blossoms alternate between the two sides, set 6 pixels beyond the bark's edge at that
        // point.
        const float side = (k % 2 ? 1.0f : -1.0f) * (thickness * (1 - 0.75f * t) + 6);
        float x, y;
        at(t, side, &x, &y);
        // Sizes use seed to seed + 10 and angles seed + 50 to seed + 60, so the two draws do not
        // share numbers.
        Flower(canvas, x, y, 15 + 9 * Hash(seed + uint32_t(k)), Hash(seed + 50 + uint32_t(k)) * 6.28f,
               blossom, 1);
    }
}

// Falling petals, each on its own path, wrapping round the screen.
class PetalField {
public:
    PetalField(int count, uint32_t seed, float minSize, float maxSize) {
        for (int i = 0; i < count; ++i) {
            const uint32_t s = seed * 7919u + uint32_t(i) * 104729u;
            Petal p;
            // Petals start anywhere in an area 200 pixels larger than the screen each way, the
            // same area Draw wraps them in.
            p.x = Hash(s) * (kWidth + 200) - 100;
            p.y = Hash(s + 1) * (kHeight + 200) - 100;
            // Both factors are the same draw, so this is a square and favours small petals:
            // between 9 and 22, a draw of 0.5 gives 12.25 instead of 15.5.
            p.size = Mix(minSize, maxSize, Hash(s + 2) * Hash(s + 2));
            // Nearer (larger) petals fall faster.
            p.fall = 30 + p.size * 4.5f;
            p.drift = -20 - 40 * Hash(s + 3);
            p.sway = 10 + 30 * Hash(s + 4);
            p.swayRate = 0.6f + 0.8f * Hash(s + 5);
            p.spin = (Hash(s + 6) - 0.5f) * 3;
            p.phase = Hash(s + 7) * 2 * kPi;
            p.tint = Hash(s + 8);
            petals_.push_back(p);
        }
    }

    // Positions follow from `seconds` alone and nothing is carried over between calls, so frames
    // can be drawn in any order.
    void Draw(Canvas& canvas, float seconds, float alpha) const {
        for (const Petal& p : petals_) {
            const float spanX = kWidth + 200, spanY = kHeight + 200;
            float x =
                std::fmod(p.x + p.drift * seconds + p.sway * std::sin(p.swayRate * seconds + p.phase), spanX);
            float y = std::fmod(p.y + p.fall * seconds, spanY);
            // fmod keeps the sign of its first argument, so a petal that drifted left past 0 comes
            // out negative. -30 becomes 1130, which is drawn at 1030, still beyond the right edge.
            if (x < 0) x += spanX;
            const Rgb colour = Mix(Rgb{1.0f, 0.80f, 0.86f}, Rgb{1.0f, 0.9f, 0.93f}, p.tint);
            // Taking off the 100-pixel margin puts the sideways jump of the wrap outside the
            // picture, as long as petals stay smaller than the margin.
            canvas.Petal(x - 100, y - 100, p.size, p.phase + p.spin * seconds,
                         std::cos(p.swayRate * 1.7f * seconds + p.phase), colour, alpha);
        }
    }

private:
    struct Petal {
        // Lengths are in pixels, `fall` and `drift` in pixels a second, `swayRate` and `spin` in
        // radians a second. `phase` shifts the sway and the tumbling and is also the starting
        // angle.
        float x, y, size, fall, drift, sway, swayRate, spin, phase, tint;
    };
    std::vector<Petal> petals_;
};

// One box blur of `radius` along rows (or columns) of a width x height plane.
void BoxPass(const std::vector<float>& in, std::vector<float>& out, int width, int height, int radius,
             bool rows) {
    const int length = rows ? width : height;
    for (int line = 0; line < (rows ? height : width); ++line) {
        for (int i = 0; i < length; ++i) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                // Beyond the ends the edge pixel is repeated, so the divisor stays the same for
                // all pixels. `in` and `out` must be different planes, or later sums would read
                // values already blurred.
                const int j = std::clamp(i + k, 0, length - 1);
                sum += in[rows ? size_t(line) * size_t(width) + size_t(j)
                               : size_t(j) * size_t(width) + size_t(line)];
            }
            out[rows ? size_t(line) * size_t(width) + size_t(i) : size_t(i) * size_t(width) + size_t(line)] =
                sum / float(2 * radius + 1);
        }
    }
}

// A soft glow around text: the coverage blurred with three box passes each way.
std::vector<float> GlowOf(const host::TextBitmap& text, int radius) {
    std::vector<float> a(text.coverage.size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = float(text.coverage[i]) / 255.0f;
    std::vector<float> b(a.size());
    // Rows go from `a` to `b` and columns back to `a`, so the result is in `a` after each round.
    // Three box blurs in a row come close to a Gaussian.
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(a, b, text.width, text.height, radius, true);
        BoxPass(b, a, text.width, text.height, radius, false);
    }
    return a;
}

// A line of text with room around it for its glow.
struct Caption {
    host::TextBitmap bitmap;
    // As large as the bitmap, or empty when the caption was made with a glow radius of 0.
    std::vector<float> glow;
};

bool MakeCaption(host::FontRasterizer& font, const std::string& text, int size, int glowRadius,
                 Caption* caption) {
    // Just the first rendered line is used; no line at all makes the caption, and with it the
    // movie, fail.
    std::vector<host::TextBitmap> lines = font.Render(text, size, 0);
    if (lines.empty()) return false;
    // Each of the three blur passes spreads the text by one radius, so radius 10 needs 30 pixels
    // of room or the glow would be cut off at the bitmap's edge.
    const int margin = glowRadius * 3;
    const host::TextBitmap& line = lines[0];
    caption->bitmap.width = line.width + 2 * margin;
    caption->bitmap.height = line.height + 2 * margin;
    caption->bitmap.coverage.assign(size_t(caption->bitmap.width) * size_t(caption->bitmap.height), 0);
    for (int y = 0; y < line.height; ++y) {
        std::copy_n(
            line.coverage.begin() + ptrdiff_t(y) * line.width, line.width,
            caption->bitmap.coverage.begin() + ptrdiff_t(y + margin) * caption->bitmap.width + margin);
    }
    if (glowRadius > 0) caption->glow = GlowOf(caption->bitmap, glowRadius);
    return true;
}

void DrawCentred(Canvas& canvas, const Caption& caption, float centreY, const Rgb& c, const Rgb& glow,
                 float alpha) {
    // The margin is equal on opposite sides, so centring the padded bitmap centres the text too.
    // Parts that hang over the screen are dropped by Paint and Add.
    canvas.Text(caption.bitmap, caption.glow, (kWidth - caption.bitmap.width) / 2,
                int(centreY) - caption.bitmap.height / 2, c, glow, alpha);
}

// Heights of a range of hills along the screen: a few slow waves.
std::vector<float> Ridge(float base, float amplitude, uint32_t seed) {
    std::vector<float> heights(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        float h = 0;
        for (int k = 0; k < 3; ++k) {
            const float frequency = (1.2f + 1.7f * float(k)) / kWidth * 2 * kPi;
            // The waves run 1.2, 2.9 and 4.6 times across the screen with weights 1, 1/2 and 1/3,
            // so `h` stays within about 1.83. An amplitude of 26 moves the ridge by at most 48
            // pixels either way.
            h += std::sin(float(x) * frequency + Hash(seed + uint32_t(k)) * 6.28f) / float(k + 1);
        }
        heights[size_t(x)] = base - amplitude * h;
    }
    return heights;
}

void FillBelow(Canvas& canvas, const std::vector<float>& ridge, const Rgb& c) {
    for (int x = 0; x < kWidth; ++x) {
        const float top = ridge[size_t(x)];
        // Starts a pixel above the ridge and antialiases its edge by coverage: for a top of 100.3,
        // row 99 gets 0, row 100 gets 0.7 and row 101 gets 1.
        for (int y = std::max(0, int(top) - 1); y < kHeight; ++y)
            canvas.Paint(x, y, c, Clamp01(float(y) + 1 - top));
    }
}

struct Movie {
    int frames = 0;
    // Called after the function that set it has returned, so it must own what it captures or share
    // it through a shared_ptr, not refer to locals.
    std::function<host::PngImage(int frame)> draw;
    std::vector<float> sound;  // interleaved stereo at kSoundRate; empty for none
};

// Dawn over the hills, the title and the theme's first bars.
bool Opening(const std::string& serif, const std::string& sans, Movie* movie) {
    auto title = host::FontRasterizer::Open(serif);
    auto latin = host::FontRasterizer::Open(sans);
    if (!title || !latin) return false;
    // The drawing lambda below copies its captures; shared pointers keep those copies cheap and
    // the captions alive.
    auto caption = std::make_shared<Caption>();
    auto tagline = std::make_shared<Caption>();
    auto brand = std::make_shared<Caption>();
    if (!MakeCaption(*title, "桜坂の約束", 104, 10, caption.get()) ||
        !MakeCaption(*title, "――あの春、坂の上で交わした約束を、まだ覚えている。", 30, 4, tagline.get()) ||
        !MakeCaption(*latin, "Tavelle", 26, 0, brand.get())) {
        return false;
    }
    const auto far = std::make_shared<std::vector<float>>(Ridge(kHeight * 0.72f, 26, 11));
    const auto near = std::make_shared<std::vector<float>>(Ridge(kHeight * 0.86f, 34, 23));
    const auto petals = std::make_shared<PetalField>(70, 5, 5, 15);
    // Sets the length of both picture and sound: 180 frames here and 288000 stereo sample pairs
    // below.
    constexpr float kSeconds = 6;
    movie->frames = int(kSeconds * kFramesPerSecond);
    movie->draw = [=](int frame) {
        const float t = float(frame) / kFramesPerSecond;
        const float dawn = Smooth(0, kSeconds, t);
        Canvas canvas;
        const Rgb zenith = Mix(Rgb{0.05f, 0.06f, 0.20f}, Rgb{0.20f, 0.22f, 0.45f}, dawn);
        const Rgb middle = Mix(Rgb{0.30f, 0.20f, 0.42f}, Rgb{0.62f, 0.45f, 0.62f}, dawn);
        const Rgb horizon = Mix(Rgb{0.85f, 0.50f, 0.45f}, Rgb{1.10f, 0.78f, 0.62f}, dawn);
        // The gradient ends at three quarters of the height, row 405: zenith to middle down to
        // about row 223, then middle to horizon. Rows below are clamped to the horizon colour.
        canvas.Rows([&](int y) {
            const float v = float(y) / (kHeight * 0.75f);
            return v < 0.55f ? Mix(zenith, middle, v / 0.55f)
                             : Mix(middle, horizon, Clamp01((v - 0.55f) / 0.45f));
        });
        // Layers are painted from back to front: this light is centred near the far ridge's base
        // line, and the hills drawn next cover its lower part.
        canvas.Glow(kWidth * 0.68f, kHeight * 0.74f, 420, {1.0f, 0.62f, 0.40f}, 0.35f + 0.45f * dawn);
        FillBelow(canvas, *far, Mix(Rgb{0.22f, 0.16f, 0.30f}, Rgb{0.42f, 0.30f, 0.42f}, dawn));
        FillBelow(canvas, *near, Mix(Rgb{0.08f, 0.06f, 0.14f}, Rgb{0.16f, 0.11f, 0.20f}, dawn));
        // Blossom out of focus at the top left, and a branch against the dawn at the top right.
        for (int i = 0; i < 5; ++i) {
            const float x = 30.0f + 60.0f * float(i);
            const float y = 15 + 35 * Hash(uint32_t(i) + 40) + 4 * std::sin(t * 0.8f + float(i));
            canvas.Bokeh(x, y, 38 + 18 * Hash(uint32_t(i) + 60), {1.0f, 0.70f, 0.80f}, 0.35f);
        }
        // The root lies 20 pixels beyond the right edge, so the cut end stays out of sight while
        // the bough sways. It runs to the left, hence the negative bend.
        Branch(canvas, kWidth + 20, 30, kWidth - 430, 95, -40, 10, 0.02f * std::sin(t * 0.9f),
               Mix(Rgb{0.07f, 0.05f, 0.09f}, Rgb{0.16f, 0.10f, 0.12f}, dawn),
               Mix(Rgb{0.62f, 0.40f, 0.55f}, Rgb{1.0f, 0.74f, 0.84f}, dawn), 7);
        petals->Draw(canvas, t, 0.9f);
        const Rgb glow = {1.0f, 0.45f, 0.65f};
        DrawCentred(canvas, *caption, kHeight * 0.40f, {1.0f, 0.98f, 0.97f}, glow,
                    Smooth(1.0f, 2.3f, t) * 0.9f);
        DrawCentred(canvas, *tagline, kHeight * 0.56f, {1.0f, 0.94f, 0.90f}, glow, Smooth(2.5f, 3.4f, t));
        canvas.Text(brand->bitmap, {}, kWidth - brand->bitmap.width - 28, kHeight - brand->bitmap.height - 18,
                    {1, 1, 1}, {}, 0.7f * Smooth(3.6f, 4.2f, t));
        // Out to black at the end.
        return canvas.ToPng(1 - Smooth(kSeconds - 0.8f, kSeconds, t));
    };
    // The theme as the music plays it, cut after the opening and faded out.
    const std::vector<float> theme = rinto::gen::MusicPiece::Render(kSoundRate, 240000, 960000);
    const size_t frames = size_t(kSeconds * kSoundRate);
    // The samples are interleaved stereo, two per frame. A theme that is too short fails the movie
    // instead of being read past its end.
    if (theme.size() < frames * 2) return false;
    movie->sound.assign(theme.begin(), theme.begin() + ptrdiff_t(frames * 2));
    for (size_t i = 0; i < frames; ++i) {
        const float t = float(i) / kSoundRate;
        // The short rise avoids a click where the theme is cut in. The fall runs from 4.5 s to
        // 5.95 s, which leaves the last 50 ms silent.
        const float gain = Smooth(0, 0.05f, t) * (1 - Smooth(kSeconds - 1.5f, kSeconds - 0.05f, t));
        movie->sound[i * 2] *= gain;
        movie->sound[i * 2 + 1] *= gain;
    }
    return true;
}

// Petals across a spring sky, with wind and two chimes.
bool Sakura(Movie* movie) {
    // Clouds: slow value noise, drawn twice as wide as the screen and slid along.
    auto clouds = std::make_shared<std::vector<float>>(size_t(kWidth) * 2 * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth * 2; ++x) {
            float n = 0, scale = 1, weight = 0.5f;
            for (int octave = 0; octave < 3; ++octave, scale *= 2.1f, weight *= 0.5f) {
                const float fx = float(x) / 160 * scale, fy = float(y) / 90 * scale;
                const int ix = int(fx), iy = int(fy);
                const float ux = fx - float(ix), uy = fy - float(iy);
                auto corner = [&](int cx, int cy) {
                    return Hash(uint32_t(cx % int(12 * scale + 1)) * 131u + uint32_t(cy) * 7177u +
                                uint32_t(octave) * 17u);
                };
                // Smoothed weights make the noise flat at the cell borders, so the grid leaves no
                // creases.
                const float top = Mix(corner(ix, iy), corner(ix + 1, iy), ux * ux * (3 - 2 * ux));
                const float bottom = Mix(corner(ix, iy + 1), corner(ix + 1, iy + 1), ux * ux * (3 - 2 * ux));
                // With weights 0.5, 0.25 and 0.125 the sum stays between 0 and 0.875. The
                // threshold below turns anything under 0.45 into clear sky and reaches full cloud
                // at about 0.78.
                n += weight * Mix(top, bottom, uy * uy * (3 - 2 * uy));
            }
            // Fewer clouds high up and near the horizon.
            const float band =
                Smooth(0.05f, 0.3f, float(y) / kHeight) * (1 - Smooth(0.55f, 0.85f, float(y) / kHeight));
            (*clouds)[size_t(y) * kWidth * 2 + size_t(x)] = Clamp01((n - 0.45f) * 3) * band;
        }
    }
    const auto far = std::make_shared<PetalField>(60, 17, 3, 7);
    const auto near = std::make_shared<PetalField>(40, 29, 9, 22);
    constexpr float kSeconds = 5;
    movie->frames = int(kSeconds * kFramesPerSecond);
    movie->draw = [=](int frame) {
        const float t = float(frame) / kFramesPerSecond;
        Canvas canvas;
        canvas.Rows([](int y) {
            return Mix(Rgb{0.30f, 0.55f, 0.92f}, Rgb{0.82f, 0.90f, 1.0f}, float(y) / kHeight);
        });
        // The clouds move 24 pixels a second. The last frame, at 4.97 s, is shifted by 119, so it
        // reads up to column 1078 of the 1920 in the plane.
        const int shift = int(t * 24);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float c = (*clouds)[size_t(y) * kWidth * 2 + size_t((x + shift) % (kWidth * 2))];
                canvas.Paint(x, y, {1.0f, 0.99f, 1.0f}, c * 0.85f);
            }
        }
        canvas.Glow(kWidth * 0.82f, kHeight * 0.08f, 360, {1.0f, 0.95f, 0.8f}, 0.5f);
        far->Draw(canvas, t, 0.7f);
        for (int i = 0; i < 4; ++i) {
            canvas.Bokeh(kWidth * 0.55f + 110.0f * float(i), kHeight - 20 - 50 * Hash(uint32_t(i) + 90),
                         50 + 25 * Hash(uint32_t(i) + 99), {1.0f, 0.76f, 0.86f}, 0.4f);
        }
        Branch(canvas, -30, 40, 520, 10, 70, 13, 0.015f * std::sin(t * 1.1f), {0.30f, 0.20f, 0.18f},
               {1.0f, 0.80f, 0.88f}, 13);
        // Drawn after the branch and run at 1.2 times the speed, so these petals seem closer than
        // the far field.
        near->Draw(canvas, t * 1.2f, 0.95f);
        return canvas.ToPng(1);
    };
    // Wind: noise through a slowly opening and closing low-pass filter.
    const size_t frames = size_t(kSeconds * kSoundRate);
    movie->sound.assign(frames * 2, 0);
    rinto::gen::Noise noise(404);
    float left = 0, right = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float t = float(i) / kSoundRate;
        const float gust = 0.55f + 0.45f * std::sin(t * 1.3f) * std::sin(t * 0.47f + 1);
        // `gust` swings between 0.1 and 1, so `k` goes from 0.013 to 0.04, a cutoff of roughly 100
        // to 300 Hz at this sample rate. The gain follows `gust` too, so a stronger wind is both
        // brighter and louder.
        const float k = 0.01f + 0.03f * gust;
        // Each channel takes its own draw from the one generator, which makes the wind sound wide.
        // Changing the order or number of draws changes the sound.
        left += k * (noise.Next() - left);
        right += k * (noise.Next() - right);
        const float gain = 1.6f * gust * Smooth(0, 0.4f, t) * (1 - Smooth(kSeconds - 0.6f, kSeconds, t));
        movie->sound[i * 2] = left * gain;
        movie->sound[i * 2 + 1] = right * gain;
    }
    // The effects are added on top of the wind, so this has to follow the loop above, which
    // assigns the samples.
    for (const auto& [name, at] : {std::pair<const char*, float>{"chime", 0.8f}, {"sparkle", 3.0f}}) {
        rinto::gen::Effect effect;
        if (!rinto::gen::RenderEffect(name, kSoundRate, &effect) || effect.channels == 0) return false;
        const size_t start = size_t(at * kSoundRate);
        const size_t length = effect.samples.size() / effect.channels;
        // What rings on beyond the end of the movie is cut off.
        for (size_t i = 0; i < length && start + i < frames; ++i) {
            for (size_t c = 0; c < 2; ++c) {
                // The remainder sends a mono effect to both sides and keeps left and right of a
                // stereo one apart.
                movie->sound[(start + i) * 2 + c] +=
                    0.5f * effect.samples[i * effect.channels + c % effect.channels];
            }
        }
    }
    return true;
}

// A night sky with a shooting star, without sound.
bool Hoshi(Movie* movie) {
    // What stays still is drawn once here; each frame starts from a copy and adds the lights that
    // change.
    auto sky = std::make_shared<Canvas>();
    sky->Rows([](int y) {
        return Mix(Rgb{0.01f, 0.015f, 0.06f}, Rgb{0.07f, 0.09f, 0.24f}, float(y) / kHeight);
    });
    // The band of the galaxy, faint and diagonal.
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Measures the vertical distance from the line y = 0.45 x + 120 in units of 140
            // pixels; at one unit the haze is down to 37 %.
            const float d = (float(x) * 0.45f - float(y) + 120) / 140;
            const float haze =
                std::exp(-d * d) * (0.6f + 0.4f * Hash(uint32_t(x / 3) * 977u + uint32_t(y / 3) * 131u));
            sky->Add(x, y, {0.35f, 0.38f, 0.6f}, 0.12f * haze);
        }
    }
    FillBelow(*sky, Ridge(kHeight * 0.88f, 22, 71), {0.01f, 0.01f, 0.03f});
    constexpr float kSeconds = 4;
    movie->frames = int(kSeconds * kFramesPerSecond);
    movie->draw = [sky](int frame) {
        const float t = float(frame) / kFramesPerSecond;
        Canvas canvas;
        canvas.CopyFrom(*sky);
        for (uint32_t i = 0; i < 380; ++i) {
            // Three hash numbers per star give its place and brightness, so stars keep their
            // places from frame to frame and just the twinkle depends on the time.
            const float x = Hash(i * 3) * kWidth, y = Hash(i * 3 + 1) * kHeight * 0.86f;
            const float bright = Hash(i * 3 + 2);
            const float twinkle = 0.7f + 0.3f * std::sin(t * (2 + 5 * bright) + float(i));
            const float size = bright > 0.96f ? 1.6f : 0.8f;
            canvas.Disc(x, y, size, {1.0f, 0.97f, 0.9f}, (0.35f + 0.65f * bright) * twinkle);
            if (bright > 0.96f) canvas.Glow(x, y, 9, {0.7f, 0.75f, 1.0f}, 0.25f * twinkle);
        }
        canvas.Glow(kWidth * 0.15f, kHeight * 0.18f, 70, {1.0f, 0.95f, 0.8f}, 0.5f);
        canvas.Disc(kWidth * 0.15f, kHeight * 0.18f, 22, {1.0f, 0.97f, 0.88f}, 1);
        // The shooting star crosses between 1.2 s and 2.1 s, its tail fading behind it.
        const float p = (t - 1.2f) / 0.9f;
        // `p` is 0 to 1 during the crossing. The extra 0.3 is another 0.27 s in which the tail
        // fades out where the star stopped.
        if (p > 0 && p < 1.3f) {
            for (int k = 0; k < 60; ++k) {
                // The head stops at 1 while the 60 lights of the tail trail it in steps of 0.006,
                // about 35 % of the path.
                const float q = std::min(p, 1.0f) - float(k) * 0.006f;
                // Lights that would lie before the starting point are left out, so the tail grows
                // out of it.
                if (q < 0) break;
                const float x = kWidth * (0.85f - 0.5f * q), y = kHeight * (0.10f + 0.32f * q);
                const float fade = (1 - float(k) / 60) * (p > 1 ? 1 - (p - 1) / 0.3f : 1);
                canvas.Glow(x, y, 4 + 3 * (1 - float(k) / 60), {1.0f, 0.95f, 0.85f}, 0.9f * fade);
            }
        }
        return canvas.ToPng(1);
    };
    return true;
}

bool WriteSound(const std::string& path, const std::vector<float>& samples) {
    std::vector<int16_t> pcm;
    pcm.reserve(samples.size());
    // Wind and chimes are summed without a limit, so the clamp is needed before the conversion: a
    // value beyond 1 would not fit in 16 bits.
    for (float v : samples) pcm.push_back(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
    host::WavWriter wav;
    // Write is given stereo frames, not samples, hence the half. A failing Close counts as a
    // failure of the whole file.
    return wav.Open(path, 2, kSoundRate) && wav.Write(pcm.data(), pcm.size() / 2) && wav.Close();
}

}  // namespace

int main(int argc, char** argv) {
    // Both fonts must be named for all movies, though just the opening reads them.
    if (argc != 5) {
        std::fprintf(stderr, "usage: rinto-movie-gen opening|sakura|hoshi OUTDIR SERIF_FONT SANS_FONT\n");
        return 2;
    }
    const std::string name = argv[1];
    const std::string out = std::string(argv[2]) + "/";
    Movie movie;
    bool made = false;
    if (name == "opening") {
        made = Opening(argv[3], argv[4], &movie);
    } else if (name == "sakura") {
        made = Sakura(&movie);
    } else if (name == "hoshi") {
        made = Hoshi(&movie);
    } else {
        std::fprintf(stderr, "rinto-movie-gen: no movie named %s\n", name.c_str());
        return 2;
    }
    // Checked before the directory is created, so a movie that cannot be made leaves no output
    // behind.
    if (!made) {
        std::fprintf(stderr, "rinto-movie-gen: cannot make %s (its fonts or its music)\n", name.c_str());
        return 1;
    }
    if (!host::Files::CreateDirectories(out + "frames")) {
        std::fprintf(stderr, "rinto-movie-gen: cannot create %sframes\n", out.c_str());
        return 1;
    }
    for (int frame = 0; frame < movie.frames; ++frame) {
        char file[32];
        // Numbers start at 0000 and are padded to four digits, so sorting by name gives the
        // playing order.
        std::snprintf(file, sizeof(file), "frames/%04d.png", frame);
        // Pictures are drawn and saved one at a time, so memory use does not grow with the movie's
        // length. The first failed save ends the run and leaves the earlier pictures in place.
        if (!movie.draw(frame).Save(out + file)) return 1;
    }
    if (!movie.sound.empty() && !WriteSound(out + "sound.wav", movie.sound)) {
        std::fprintf(stderr, "rinto-movie-gen: cannot write %ssound.wav\n", out.c_str());
        return 1;
    }
    return 0;
}
