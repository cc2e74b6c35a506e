// Draws the two logos of the demo's splash, "ovril" and "vesta&dune", as PNGs with a manifest for
// `rinto-tool txa build --manifest`. Each fills the screen (960 x 540, drawn at 1920 x 1080).
// Run by the build: rinto-splash-gen OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "Canvas.h"
#include "host/Files.h"

namespace {

using namespace rinto::gen;

constexpr int kWidth = 960;
constexpr int kHeight = 540;
const char* const kSans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
const char* const kSerif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";

// Coverage of `mask` placed with its centre at (cx, cy).
float Centred(const TextMask& mask, float x, float y, float cx, float cy) {
    return mask.At(x - (cx - float(mask.Width()) / 2), y - (cy - float(mask.Height()) / 2));
}

// Inside a triangle (corners in either order), roughly in pixels.
float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    auto side = [&](float px, float py, float qx, float qy) {
        const float ex = qx - px, ey = qy - py;
        return ((x - px) * ey - (y - py) * ex) / std::hypot(ex, ey);
    };
    const float d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
    const bool clockwise = ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) < 0;
    return clockwise ? std::min({d1, d2, d3}) : std::min({-d1, -d2, -d3});
}

// A small owl in a ring over the word mark, on warm paper.
Rgba Ovril(const TextMask& word, const TextMask& tagline, float x, float y) {
    const Rgba teal = {0.1f, 0.36f, 0.45f, 1};
    const Rgba coral = {0.95f, 0.47f, 0.36f, 1};
    const float vignette =
        1 - 0.06f * std::pow(std::hypot(x / kWidth - 0.5f, y / kHeight - 0.5f) * 1.6f, 2.0f);
    Rgba c = {0.985f * vignette, 0.972f * vignette, 0.95f * vignette, 1};
    const float cx = 480, cy = 205;
    const float d = std::hypot(x - cx, y - cy);
    c = Paint(c, teal, Edge(7 - std::abs(d - 78)));
    for (float side : {-1.0f, 1.0f}) {
        // Ear tufts rising from the ring, eyes with a glint.
        c = Paint(
            c, teal,
            Edge(Triangle(x, y, cx + side * 30, cy - 70, cx + side * 66, cy - 40, cx + side * 62, cy - 112)));
        c = Paint(c, teal, Edge(Ellipse(x, y, cx + side * 30, cy - 8, 25, 25)));
        c = Paint(c, {1, 1, 1, 1}, Edge(Ellipse(x, y, cx + side * 30, cy - 8, 16, 16)));
        c = Paint(c, teal, Edge(Ellipse(x, y, cx + side * 27, cy - 6, 8, 9)));
        c = Paint(c, {1, 1, 1, 1}, Edge(Ellipse(x, y, cx + side * 24, cy - 10, 2.5f, 2.5f)));
    }
    c = Paint(c, coral, Edge(Triangle(x, y, cx - 11, cy + 14, cx + 11, cy + 14, cx, cy + 34)));
    // A coral leaf for the bird to perch on.
    c = Paint(c, coral,
              Edge(std::min(Ellipse(x, y, cx, cy + 70, 44, 44), Ellipse(x, y, cx, cy + 130, 44, 44))));
    c = Paint(c, teal, Centred(word, x, y, 480, 372));
    c = Paint(c, {0.45f, 0.5f, 0.52f, 1}, Centred(tagline, x, y, 480, 452));
    return c;
}

// A low sun over dunes at dusk, the name in gold.
Rgba VestaDune(const TextMask& word, const TextMask& subtitle, float x, float y) {
    const float horizon = 320;
    const float t = Clamp01(y / horizon);
    Rgba c = Mix({0.07f, 0.06f, 0.2f, 1}, {0.42f, 0.18f, 0.38f, 1}, t * t);
    // Stars in the upper sky.
    if (y < 200) {
        const float cell = 24;
        const int gx = int(x / cell), gy = int(y / cell);
        const float sx = (float(gx) + 0.2f + 0.6f * Hash(gx, gy)) * cell;
        const float sy = (float(gy) + 0.2f + 0.6f * Hash(gy, gx + 7)) * cell;
        if (Hash(gx + 3, gy * 5) > 0.7f)
            c = Paint(c, {1, 0.95f, 0.85f, 1}, Edge(1.1f - std::hypot(x - sx, y - sy)) * (1 - y / 200));
    }
    // The sun, banded at its foot.
    const float sun = Ellipse(x, y, 480, horizon, 120, 120);
    const float band = std::fmod(horizon - y + 200, 22.0f);
    const bool cut = y > horizon - 60 && band < 4 + (y - (horizon - 60)) / 12;
    c = Paint(c, Mix({1.0f, 0.85f, 0.45f, 1}, {1.0f, 0.45f, 0.35f, 1}, Clamp01((y - 210) / 110)),
              Edge(sun) * (cut ? 0.0f : 1.0f));
    c = Paint(c, {1.0f, 0.6f, 0.4f, 1}, 0.25f * Clamp01(1 - std::hypot(x - 480, y - horizon) / 260));
    // Two rows of dunes.
    const float far = horizon + 8 + 18 * std::sin(x / 130 + 1.0f) + 10 * std::sin(x / 47);
    c = Paint(c, {0.55f, 0.3f, 0.33f, 1}, Edge(y - far));
    const float near = horizon + 62 + 30 * std::sin(x / 170 - 0.6f) + 8 * std::sin(x / 61 + 2);
    c = Paint(c, {0.24f, 0.12f, 0.2f, 1}, Edge(y - near));
    c = Paint(c, {1.0f, 0.84f, 0.55f, 1}, Centred(word, x, y, 480, 452));
    c = Paint(c, {0.9f, 0.78f, 0.7f, 1}, Centred(subtitle, x, y, 480, 506));
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rinto-splash-gen OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!host::Files::CreateDirectories(dir)) {
        std::fprintf(stderr, "rinto-splash-gen: cannot create %s\n", dir.c_str());
        return 1;
    }
    const TextMask ovril(kSans, "ovril", 116);
    const TextMask tagline(kSans, "S T O R Y   G A M E S", 24);
    const TextMask vesta(kSerif, "VESTA & DUNE", 70);
    const TextMask presents(kSerif, "p r e s e n t s", 22);
    if (ovril.Width() == 0 || vesta.Width() == 0) {
        std::fprintf(stderr, "rinto-splash-gen: the logo fonts are missing (fonts-noto-cjk)\n");
        return 1;
    }
    const bool ok =
        Save(Draw(kWidth, kHeight, [&](float x, float y) { return Ovril(ovril, tagline, x, y); }),
             dir + "ovril.png", "rinto-splash-gen") &&
        Save(Draw(kWidth, kHeight, [&](float x, float y) { return VestaDune(vesta, presents, x, y); }),
             dir + "vesta_dune.png", "rinto-splash-gen");
    if (!ok) return 1;
    std::ofstream manifest(dir + "splash.txt");
    manifest << "# The splash logos, in the order the first boot shows them.\n"
                "ovril.png\n"
                "vesta_dune.png vesta&dune\n";
    return manifest ? 0 : 1;
}
