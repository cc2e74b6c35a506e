// Shared drawing helpers of the art generators: straight-alpha colours, edge coverage from
// signed distances (positive inside, roughly in pixels), a few shapes, value noise, text masks
// from the system's CJK fonts, and supersampled rendering of a shading function into a PNG.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/PngImage.h"

namespace rinto::gen {

constexpr float kPi = 3.14159265f;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

float Clamp01(float v);
float Mix(float a, float b, float t);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
float SmoothStep(float edge0, float edge1, float x);
// Coverage of an edge at signed distance `inside`, one pixel wide.
float Edge(float inside);
// Straight-alpha "over", and painting a colour with a coverage.
Rgba Over(const Rgba& under, const Rgba& top);
Rgba Paint(const Rgba& under, Rgba colour, float coverage);

float Ellipse(float x, float y, float cx, float cy, float rx, float ry);
float Box(float x, float y, float x0, float y0, float x1, float y1);
float RoundBox(float x, float y, float x0, float y0, float x1, float y1, float radius);
// A stroke of `radius` around the segment from (x0, y0) to (x1, y1).
float Capsule(float x, float y, float x0, float y0, float x1, float y1, float radius);
// A five-pointed star of outer radius `radius` (inner 0.45), one point up.
float Star(float x, float y, float cx, float cy, float radius);

float Hash(int x, int y);
// Value noise on a unit lattice: linear between the points, or smoothed (no creases).
float ValueNoise(float x, float y);
float SmoothNoise(float x, float y);

// One line of text as coverage, from a font file (face 0).
class TextMask {
public:
    TextMask(const std::string& fontPath, const std::string& utf8, int pixelSize);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Coverage at a point of the mask's own pixels, filtered; 0 outside.
    float At(float x, float y) const;

private:
    float Texel(int x, int y) const;
    int width_ = 0;
    int height_ = 0;
    std::vector<float> coverage_;
};

using Shader = std::function<Rgba(float x, float y)>;
// What a fully transparent pixel stores: the colour at its centre, so that linear filtering at
// the edges does not darken (sprites), or black, which compresses better (picture parts).
enum class Transparent { kKeepTint, kBlack };
// Four samples a pixel.
host::PngImage Draw(int width, int height, const Shader& shade,
                    Transparent transparent = Transparent::kKeepTint);
// Writes `image`; false with a message naming `program` when it cannot.
bool Save(const host::PngImage& image, const std::string& path, const char* program);

}  // namespace rinto::gen
