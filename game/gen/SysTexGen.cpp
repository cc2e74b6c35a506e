// Draws the sprites of the demo's system atlas and writes them as PNGs with a manifest for
// `rinto-tool txa build --manifest`. Run by the build: rinto-systex-gen OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "Canvas.h"
#include "host/Files.h"

namespace {

using namespace rinto::gen;

// The tap ring: a bright band with a faint glow inside, 128 x 128.
Rgba Ring(float x, float y) {
    const float d = std::hypot(x - 64, y - 64);
    const float band = std::exp(-std::pow((d - 52) / 4.5f, 2.0f));
    const float glow = 0.18f * Clamp01(1 - d / 52) * Edge(56 - d);
    const float a = Clamp01(band + glow);
    return {1.0f, 0.9f + 0.1f * band, 0.95f, a};
}

// One frame of the blossom opening: frame 0 a small bud, frame 4 the open flower, 64 x 64.
Rgba Blossom(int frame, float x, float y) {
    const float progress = float(frame) / 4;
    const float radius = 12 + 18 * progress;
    const float dx = x - 32;
    const float dy = y - 32;
    const float d = std::hypot(dx, dy);
    float turn = std::atan2(dy, dx) / (2 * kPi) * 5 + 0.25f + 0.1f * float(frame);
    turn -= std::floor(turn);
    const float phi = turn - 0.5f;  // -0.5 ... 0.5 across one petal
    // Petals are rounder when open; the notch at each tip is the blossom's mark.
    const float shape = (0.45f + 0.2f * progress) + (0.55f - 0.2f * progress) * std::cos(kPi * phi);
    const float notch = 0.16f * std::max(0.0f, 1 - std::abs(phi) / 0.09f) * progress;
    const float outline = radius * (shape - notch);
    const float a = Edge(outline - d);
    const float centre = Clamp01(1 - d / (radius * 0.45f));
    Rgba c = {1.0f, 0.74f - 0.25f * centre, 0.8f - 0.15f * centre, a};
    if (progress > 0.4f && d < radius * 0.16f) c = {1.0f, 0.88f, 0.45f, a};  // stamens
    return c;
}

// The drag particle: a soft glowing dot, 32 x 32.
Rgba Spark(float x, float y) {
    const float d = std::hypot(x - 16, y - 16);
    const float a = std::pow(Clamp01(1 - d / 15), 1.6f);
    const float core = Clamp01(1 - d / 6);
    return {1.0f, 0.85f + 0.15f * core, 0.92f + 0.08f * core, a};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rinto-systex-gen OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!host::Files::CreateDirectories(dir)) {
        std::fprintf(stderr, "rinto-systex-gen: cannot create %s\n", dir.c_str());
        return 1;
    }
    const host::PngImage touch = Draw(128, 128, Ring, Transparent::kKeepTint);
    const host::PngImage sakura = Draw(5 * 64, 64, [](float x, float y) {
        const int frame = std::min(4, int(x / 64));
        return Blossom(frame, x - 64 * float(frame), y);
    }, Transparent::kKeepTint);
    const host::PngImage drag = Draw(32, 32, Spark, Transparent::kKeepTint);
    if (!touch.Save(dir + "touch.png") || !sakura.Save(dir + "sakura.png") || !drag.Save(dir + "drag.png")) return 1;

    std::ofstream manifest(dir + "systex.txt");
    manifest << "# The system atlas: the touch effect's sprites.\n"
                "touch.png\n"
                "sakura.png\n"
                "drag.png\n";
    return manifest ? 0 : 1;
}
