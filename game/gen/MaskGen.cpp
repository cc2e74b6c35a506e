// Draws the demo's transition masks as grey PNGs for `rinto-tool msk build`: the dissolve of a
// game start and the story's wipes. A mask is a field of arrival times: black changes first,
// white last, so each one is computed as "when does the new picture reach this pixel" and then
// stretched over the whole grey range. Run by the build: rinto-mask-gen OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Canvas.h"
#include "host/Files.h"
#include "host/PngImage.h"

namespace {

using namespace rinto::gen;

constexpr int kWidth = 960, kHeight = 540;

// Samples `arrival` at every pixel centre and maps its range onto 0 … 255.
host::PngImage Field(const std::function<float(float x, float y)>& arrival) {
    std::vector<float> values(size_t(kWidth) * kHeight);
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float v = arrival(float(x) + 0.5f, float(y) + 0.5f);
            values[size_t(y) * kWidth + x] = v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    host::PngImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgba.reserve(values.size() * 4);
    const float scale = high > low ? 255.0f / (high - low) : 0.0f;
    for (float v : values) {
        const uint8_t grey = uint8_t(std::lround((v - low) * scale));
        image.rgba.insert(image.rgba.end(), {grey, grey, grey, 255});
    }
    return image;
}

// Smooth noise of several octaves in about -0.5 … 0.5.
float Fbm(float x, float y) {
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * (SmoothNoise(x, y) - 0.5f);
        x = x * 2.03f + 17.1f, y = y * 2.03f + 5.3f;
        amplitude *= 0.5f;
    }
    return sum;
}

// The start of a game: a soft diagonal from the top left, its front bent by a slow cloud.
float Dissolve(float x, float y) {
    return 0.62f * x / kWidth + 0.38f * y / kHeight + 0.35f * Fbm(x / 140, y / 140);
}

// Petals: one after another a petal of the new picture opens from its heart; what lies between
// them follows last, sweeping in from the top left.
struct Petal {
    float x, y, start, cos, sin, size;
};

std::vector<Petal> Petals() {
    int drawn = 0;
    auto uniform = [&] { return Hash(2024, drawn++); };
    std::vector<Petal> petals;
    // Jittered on a grid so that they cover the screen evenly.
    for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 11; ++column) {
            const float angle = 2 * kPi * uniform();
            const float x = (float(column) + 0.1f + 0.8f * uniform()) * kWidth / 11;
            const float y = (float(row) + 0.1f + 0.8f * uniform()) * kHeight / 7;
            // Earlier towards the top left, as if the wind brought them.
            const float start = 0.42f * uniform() + 0.2f * (x / kWidth + y / kHeight) / 2;
            petals.push_back({x, y, start, std::cos(angle), std::sin(angle), 30 + 26 * uniform()});
        }
    }
    return petals;
}

float PetalsField(const std::vector<Petal>& petals, float x, float y) {
    float best = 0.72f + 0.28f * (0.6f * x / kWidth + 0.4f * y / kHeight);
    for (const Petal& p : petals) {
        const float dx = x - p.x, dy = y - p.y;
        const float u = (dx * p.cos + dy * p.sin) / p.size;   // from the stalk (-1) to the tip (1)
        const float v = (-dx * p.sin + dy * p.cos) / p.size;  // across
        // Narrow at the stalk, round at the tip, with the cherry petal's notch in the tip.
        const float width = 0.72f * std::clamp(0.8f + 0.35f * u, 0.35f, 1.0f);
        const float d = std::hypot(u, v / width);
        const bool notch = std::hypot((u - 1.0f) * 1.3f, v * 2.2f) < 0.32f;
        if (d < 1 && !notch) best = std::min(best, p.start + 0.14f * d);
    }
    return best;
}

// Brush strokes: seven bands swept from the left one after another, each with a ragged front of
// bristles and a wavy edge against its neighbours.
float Brush(float x, float y) {
    const int bands = 7;
    const float wave = 14 * std::sin(x / 97) + 9 * std::sin(x / 41 + 1.3f);
    const float row = std::clamp((y + wave) / kHeight * bands, 0.0f, float(bands) - 0.001f);
    const int band = int(row);
    const float delays[bands] = {0.10f, 0.32f, 0.0f, 0.22f, 0.42f, 0.05f, 0.28f};
    const float bristles =
        0.06f * (ValueNoise(0.4f, y / 2.5f) - 0.5f) + 0.03f * (ValueNoise(x / 30, y / 6) - 0.5f);
    // The brush runs out of paint towards the end of its stroke: the front slows.
    const float along = x / kWidth;
    return delays[band] + 0.7f * along * (0.85f + 0.3f * along) + bristles;
}

// Rain on glass: narrow streaks that run down from the top, each starting at its own moment
// and wandering a little sideways.
float Rain(float x, float y) {
    const float column = 11.0f;
    const float wander = 5 * std::sin(y / 37 + std::floor(x / column) * 1.7f);
    const float c = std::floor((x + wander) / column);
    const float start = Hash(int(c), 7) * 0.45f;
    const float speed = 0.55f + 0.35f * Hash(int(c), 11);
    // Drops gather at the head of each streak.
    const float beads = 0.03f * ValueNoise(c * 3.1f, y / 9);
    return start + (y / kHeight) / speed * 0.55f + beads;
}

// Rings spreading from the middle like a drop on water: each ring shows a little ahead of the
// front, and the gaps between them fill in behind.
float Ripple(float x, float y) {
    const float r = std::hypot((x - kWidth / 2) / (kWidth / 2), (y - kHeight / 2) / (kWidth / 2));
    const float rings = 5;
    return 0.62f * r + 0.38f * (0.5f + 0.5f * std::cos(2 * kPi * r * rings)) + 0.02f * Fbm(x / 60, y / 60);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rinto-mask-gen OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!host::Files::CreateDirectories(dir)) {
        std::fprintf(stderr, "rinto-mask-gen: cannot create %s\n", dir.c_str());
        return 1;
    }
    const std::vector<Petal> petals = Petals();
    const char* program = "rinto-mask-gen";
    const bool ok = Save(Field(Dissolve), dir + "default.png", program) &&
                    Save(Field([&](float x, float y) { return PetalsField(petals, x, y); }),
                         dir + "petals.png", program) &&
                    Save(Field(Brush), dir + "brush.png", program) &&
                    Save(Field(Rain), dir + "rain.png", program) &&
                    Save(Field(Ripple), dir + "ripple.png", program);
    return ok ? 0 : 1;
}
