// Draws the title logo's sparkle frames, kirakira00 ... kirakira14 (550 x 150 each), as PNGs.
// The title shows one frame every 4 updates and fades each into the next, so the stars twinkle
// once a second. Run by the build: rinto-title-gen OUTDIR
#include <cmath>
#include <cstdio>
#include <string>

#include "Canvas.h"
#include "host/Files.h"
#include "host/PngImage.h"

namespace {

using namespace rinto::gen;

constexpr int kFrames = 15;
constexpr int kWidth = 550;
constexpr int kHeight = 150;
constexpr int kStars = 22;

struct Star {
    float x, y, size, phase;
};

// Stars gather along the logo's "Sakurazaka no Yakusoku" line (y 40 ... 110 of the frame), fewer
// towards the ends; each twinkles at its own moment of the second.
Star MakeStar(int i) {
    const float spread = Hash(i, 1) * 2 - 1;
    return {kWidth * 0.5f + spread * std::abs(spread) * 255.0f, 24 + 100 * Hash(i, 2), 18 + 26 * Hash(i, 3),
            Hash(i, 4)};
}

// A four-pointed star with a soft core, brightness 0 ... 1.
float StarLight(const Star& star, float brightness, float x, float y) {
    if (brightness <= 0) return 0;
    const float dx = std::abs(x - star.x);
    const float dy = std::abs(y - star.y);
    const float size = star.size * (0.5f + 0.5f * brightness);
    const float core = std::exp(-(dx * dx + dy * dy) / (2 * 0.09f * size * size));
    const float rays = std::exp(-dy / (0.06f * size)) * std::exp(-dx / size) +
                       std::exp(-dx / (0.06f * size)) * std::exp(-dy / size);
    const float halo = 0.35f * std::exp(-(dx * dx + dy * dy) / (2 * 0.4f * size * size));
    return brightness * Clamp01(core + rays + halo);
}

Rgba Sparkle(int frame, float x, float y) {
    float light = 0;
    for (int i = 0; i < kStars; ++i) {
        const Star star = MakeStar(i);
        const float wave = std::sin(2 * kPi * (float(frame) / kFrames + star.phase));
        light += StarLight(star, wave > 0 ? std::sqrt(wave) * wave : 0.0f, x, y);
    }
    const float a = Clamp01(light);
    // White at the hearts, warm gold at the rims.
    return {1.0f, 0.86f + 0.14f * a, 0.55f + 0.45f * a, a};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rinto-title-gen OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!host::Files::CreateDirectories(dir)) {
        std::fprintf(stderr, "rinto-title-gen: cannot create %s\n", dir.c_str());
        return 1;
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        const host::PngImage image = Draw(
            kWidth, kHeight, [frame](float x, float y) { return Sparkle(frame, x, y); },
            Transparent::kKeepTint);
        char name[32];
        std::snprintf(name, sizeof name, "kirakira%02d.png", frame);
        if (!image.Save(dir + name)) {
            std::fprintf(stderr, "rinto-title-gen: cannot write %s%s\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
