// What the picture generators draw with: straight-alpha colours, coverage of signed distances,
// "over" compositing, a value noise, and Draw, which samples a shading function four times a
// pixel into a PNG image.
#pragma once

#include <functional>

#include "host/PngImage.h"

namespace rinto::gen {

constexpr float kPi = 3.14159265f;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

float Clamp01(float v);
float Mix(float a, float b, float t);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
// Coverage of an edge at signed distance `inside` (positive inside), one pixel wide.
float Edge(float inside);
// Straight-alpha "over".
Rgba Over(const Rgba& under, const Rgba& top);
Rgba Paint(const Rgba& under, Rgba colour, float coverage);

// Signed distances, positive inside, roughly in pixels.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry);
float Box(float x, float y, float x0, float y0, float x1, float y1);
// A segment from (x0, y0) to (x1, y1) with round ends of `radius`.
float Capsule(float x, float y, float x0, float y0, float x1, float y1, float radius);

// A cheap value noise in 0 ... 1, from a fixed hash: every build draws the same.
float Hash(int x, int y);
float Noise(float x, float y);

enum class Transparent {
    // Fully transparent pixels are stored as transparent black: pictures compress better.
    Black,
    // They keep the colour of the shape, so that linear filtering at sprite edges does not
    // darken.
    KeepTint,
};

host::PngImage Draw(int width, int height, const std::function<Rgba(float x, float y)>& shade,
                    Transparent transparent = Transparent::Black);

}  // namespace rinto::gen
