// Draws the art of the download screens: the sprites of "/download.txa" (a spring path with a
// little data shop, the heroine walking to it and on, its sparkles, the gauge and the spinner)
// with a manifest for `rinto-tool txa build --manifest`, and the pictures of the host's own
// screens shown before any archive is mounted ("splash.png", "button.png", "progressbg.png",
// "progressbody.png"). Sprites are drawn at the frame's resolution, half the screen's units.
// Run by the build: rinto-download-gen ATLASDIR HOSTDIR
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "Canvas.h"
#include "host/Files.h"

namespace {

using namespace rinto::gen;

const char* const kProgram = "rinto-download-gen";
const char* const kSans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";

const Rgba kHair = {0.36f, 0.22f, 0.16f, 1};
const Rgba kHairShade = {0.25f, 0.15f, 0.1f, 1};
const Rgba kSkin = {1.0f, 0.9f, 0.83f, 1};
const Rgba kUniform = {0.22f, 0.27f, 0.5f, 1};
const Rgba kUniformShade = {0.16f, 0.2f, 0.4f, 1};
const Rgba kWhite = {0.98f, 0.98f, 0.98f, 1};
const Rgba kRibbon = {0.86f, 0.2f, 0.26f, 1};
const Rgba kShoe = {0.36f, 0.22f, 0.15f, 1};
const Rgba kBrown = {0.42f, 0.27f, 0.18f, 1};

// Petals: at most one per cell of `cell` pixels, a small tilted oval with the cherry petal's
// notch at its tip.
float Petals(float x, float y, float cell, float size, float density, int seed) {
    const int gx = int(std::floor(x / cell)), gy = int(std::floor(y / cell));
    if (Hash(gx + seed, gy * 3 + seed) > density) return 0;
    const float px = (float(gx) + 0.2f + 0.6f * Hash(gx * 7 + seed, gy)) * cell;
    const float py = (float(gy) + 0.2f + 0.6f * Hash(gx, gy * 11 + seed)) * cell;
    const float angle = Hash(gx * 5, gy * 13 + seed) * 2 * kPi;
    const float dx = x - px, dy = y - py;
    const float u = dx * std::cos(angle) + dy * std::sin(angle);
    const float v = -dx * std::sin(angle) + dy * std::cos(angle);
    // Wider towards the tip (u > 0), narrow at the stem.
    const float width = size * (0.35f + 0.25f * Clamp01(u / size + 0.5f));
    const float oval = (1 - std::hypot(u / size, v / width)) * width;
    const float notch = std::hypot(u - size * 1.05f, v) - size * 0.32f;
    return Edge(std::min(oval, notch));
}

// A cherry tree's crown: overlapping clumps, blossoms in two pinks with small flowers on top.
Rgba Crown(const Rgba& under, float x, float y, float tx) {
    float crown = -1e9f;
    for (int i = 0; i < 9; ++i) {
        const float bx = tx + 52 * std::cos(float(i) * 0.7f), by = 222 + 32 * std::sin(float(i) * 1.9f);
        crown = std::max(crown, Ellipse(x, y, bx, by, 34 + 6 * Hash(i, 2), 27 + 5 * Hash(i, 3)));
    }
    crown += 4 * (SmoothNoise(x / 7, y / 7) - 0.5f);
    const float shade = Clamp01((y - 190) / 70) * 0.6f + 0.4f * SmoothNoise(x / 14, y / 14);
    Rgba c = Paint(under, Mix({1.0f, 0.84f, 0.89f, 1}, {0.93f, 0.6f, 0.72f, 1}, shade), Edge(crown));
    const float flowers = Petals(x, y, 7, 2.2f, 0.5f, int(tx)) * Edge(crown - 2);
    return Paint(c, {1.0f, 0.96f, 0.97f, 1}, flowers * 0.9f);
}

// ---- download.txa ------------------------------------------------------------------------------

// The scene: sky and clouds, mountains and hills, two cherry trees, the path the heroine walks
// (her feet at y 346) and, below, a paper-coloured panel for the texts and the gauge. 960 x 540.
Rgba Background(float x, float y) {
    Rgba c = Mix({0.52f, 0.76f, 0.95f, 1}, {0.96f, 0.93f, 0.86f, 1}, Clamp01(y / 300));
    const float cloud = SmoothNoise(x / 90, y / 40) * 0.6f + SmoothNoise(x / 37, y / 17) * 0.4f;
    c = Paint(c, {1, 1, 1, 1}, SmoothStep(0.62f, 0.75f, cloud) * Clamp01(1 - std::abs(y - 110) / 90) * 0.85f);
    const float mountains = 250 + 24 * std::sin(x / 95 + 0.5f) + 12 * std::sin(x / 31);
    c = Paint(c, {0.66f, 0.76f, 0.88f, 1}, Edge(y - mountains));
    const float hills = 298 + 12 * std::sin(x / 70 + 1.3f) + 5 * std::sin(x / 23);
    c = Paint(c, Mix({0.62f, 0.82f, 0.52f, 1}, {0.5f, 0.72f, 0.44f, 1}, Clamp01((y - hills) / 40)),
              Edge(y - hills));
    for (float tx : {70.0f, 890.0f}) {
        c = Paint(c, {0.45f, 0.3f, 0.25f, 1}, Edge(Capsule(x, y, tx, 340, tx + 4, 250, 7)));
        c = Crown(c, x, y, tx);
    }
    // The path, edged with grass.
    c = Paint(c, Mix({0.95f, 0.87f, 0.72f, 1}, {0.9f, 0.8f, 0.64f, 1}, SmoothNoise(x / 6, y / 3)),
              Edge(Box(x, y, -10, 334, 970, 356)));
    c = Paint(c, {0.46f, 0.68f, 0.4f, 1}, Edge(1.5f - std::abs(y - 334 - 1.5f * std::sin(x / 3))));
    // The panel, with a ruled edge and a faint dot pattern.
    Rgba paper = {0.99f, 0.96f, 0.9f, 1};
    if (std::hypot(std::fmod(x, 16) - 8, std::fmod(y, 16) - 8) < 1.3f)
        paper = Mix(paper, {0.93f, 0.86f, 0.76f, 1}, 0.6f);
    c = Paint(c, paper, Edge(y - 356));
    c = Paint(c, {0.8f, 0.62f, 0.48f, 1}, Edge(1.5f - std::abs(y - 359)));
    c = Paint(c, {0.98f, 0.72f, 0.78f, 1}, Petals(x, y, 46, 5, 0.35f, 1) * (y < 330 ? 1.0f : 0.0f));
    return c;
}

// The heroine, 136 x 168, facing right with her feet at the bottom. `carrying`: coming back
// from the shop with a glowing star in her arms and a happy face (the "rv" sprite).
Rgba Heroine(bool carrying, float x, float y) {
    Rgba c;
    const float stride = carrying ? -1.0f : 1.0f;
    // Long hair behind everything.
    c = Paint(c, kHairShade, Edge(Ellipse(x, y, 58, 74, 34, 50)));
    // The far arm and leg, a shade darker.
    if (carrying) {
        c = Paint(c, kUniformShade, Edge(Capsule(x, y, 66, 92, 92, 104, 6)));
    } else {
        c = Paint(c, kUniformShade, Edge(Capsule(x, y, 66, 92, 80, 110, 6)));
        c = Paint(c, kSkin, Edge(Ellipse(x, y, 82, 114, 5, 5)));
    }
    const float farFoot = 72 - 16 * stride, nearFoot = 72 + 16 * stride;
    for (const float foot : {farFoot, nearFoot}) {
        const bool near = foot == nearFoot;
        const float hip = near ? 78 : 66;
        c = Paint(c, near ? kSkin : Mix(kSkin, {0.8f, 0.7f, 0.65f, 1}, 0.4f),
                  Edge(Capsule(x, y, hip, 126, foot, 152, 6)));
        c = Paint(c, kWhite, Edge(Capsule(x, y, hip + (foot - hip) * 0.7f, 144, foot, 153, 6.2f)));
        c = Paint(c, near ? kShoe : Mix(kShoe, {0, 0, 0, 1}, 0.3f),
                  Edge(Ellipse(x, y, foot + 4, 158, 10, 6)));
    }
    // Skirt with pleats, then the jacket with its sailor collar and ribbon.
    const float skirt = std::min(y - 110, 134 - y);
    const float halfWidth = 19 + (y - 110) * 0.45f;
    const float skirtShape = std::min(skirt, halfWidth - std::abs(x - 72));
    const bool pleat = std::fmod(x - 72 + 60, 9.0f) < 1.2f;
    c = Paint(c, pleat ? kUniformShade : kUniform, Edge(skirtShape));
    c = Paint(c, kUniform, Edge(RoundBox(x, y, 56, 84, 90, 116, 9)));
    c = Paint(c, kWhite,
              Edge(std::min(RoundBox(x, y, 56, 84, 90, 100, 8), 12 - std::abs(x - 73 - (y - 84) * 0.3f))));
    c = Paint(c, kWhite, Edge(1.3f - std::abs(y - 113)) * Edge(Box(x, y, 56, 100, 90, 120)));
    c = Paint(c, kRibbon, Edge(Ellipse(x, y, 84, 99, 6, 4)) + Edge(Ellipse(x, y, 78, 98, 5, 3.5f)));
    c = Paint(c, kRibbon, Edge(Capsule(x, y, 82, 101, 86, 110, 2)));
    // The near arm: swinging back, or both hands round the star.
    if (carrying) {
        c = Paint(c, kUniform, Edge(Capsule(x, y, 78, 92, 96, 106, 6.5f)));
        const float glow = Clamp01(1 - std::hypot(x - 106, y - 98) / 30);
        c = Paint(c, {1.0f, 0.95f, 0.6f, 1}, glow * glow * 0.8f);
        c = Paint(c, {1.0f, 0.86f, 0.3f, 1}, Edge(Star(x, y, 106, 98, 15)));
        c = Paint(c, {1.0f, 0.97f, 0.8f, 1}, Edge(Star(x, y, 105, 97, 7)));
        c = Paint(c, kSkin, Edge(Ellipse(x, y, 98, 106, 5.5f, 5)));
    } else {
        c = Paint(c, kUniform, Edge(Capsule(x, y, 78, 92, 68, 112, 6.5f)));
        c = Paint(c, kSkin, Edge(Ellipse(x, y, 66, 116, 5.5f, 5.5f)));
    }
    // Head: hair cap, face, fringe, the front lock, a ribbon at the back.
    c = Paint(c, kHair, Edge(Ellipse(x, y, 70, 46, 42, 40)));
    c = Paint(c, kSkin, Edge(Ellipse(x, y, 79, 54, 31, 30)));
    const float fringeLine = 42 + 5 * std::cos((x - 80) / 4.5f) + (x - 60) * 0.12f;
    c = Paint(c, kHair, Edge(std::min(Ellipse(x, y, 72, 38, 41, 28), fringeLine - y)));
    c = Paint(c, kHair, Edge(Capsule(x, y, 103, 44, 106, 72, 5)));
    c = Paint(c, {1, 1, 1, 0.4f},
              Edge(1.6f - std::abs(Ellipse(x, y, 80, 24, 18, 6))) * Edge(26 - y) * Edge(x - 70));
    c = Paint(c, kRibbon, Edge(Ellipse(x, y, 38, 36, 7, 10)) + Edge(Ellipse(x, y, 36, 52, 6, 8)));
    // Face: two eyes (the far one narrower), cheeks and a small mouth.
    for (const float ex : {92.0f, 72.0f}) {
        const float width = ex > 80 ? 5.0f : 3.8f;
        if (carrying) {
            const float arc = 1.4f - std::abs(y - (56 + 0.12f * (x - ex) * (x - ex)));
            c = Paint(c, {0.22f, 0.13f, 0.1f, 1}, Edge(arc) * Edge(width + 1 - std::abs(x - ex)));
        } else {
            c = Paint(c, {0.3f, 0.18f, 0.14f, 1}, Edge(Ellipse(x, y, ex, 57, width, 7)));
            c = Paint(c, {0.12f, 0.07f, 0.08f, 1}, Edge(Ellipse(x, y, ex, 58.5f, width * 0.6f, 4.2f)));
            c = Paint(c, {1, 1, 1, 1}, Edge(Ellipse(x, y, ex - 1.5f, 54.5f, 1.6f, 1.8f)));
        }
        c = Paint(c, {1.0f, 0.58f, 0.62f, 1},
                  0.4f * Clamp01(1 - std::hypot((x - ex - 2) / 7, (y - 67) / 3.5f)));
    }
    // A small smile; wide open on the way back.
    if (carrying) {
        c = Paint(c, {0.62f, 0.24f, 0.26f, 1}, Edge(std::min(Ellipse(x, y, 86, 71, 5.5f, 5), y - 71)));
        c = Paint(c, {0.98f, 0.55f, 0.58f, 1}, Edge(std::min(Ellipse(x, y, 86, 74, 3, 2), y - 72)));
    } else {
        const float smile = 1.2f - std::abs(y - (74 - 0.07f * (x - 86) * (x - 86)));
        c = Paint(c, {0.6f, 0.25f, 0.25f, 1}, Edge(smile) * Edge(4.5f - std::abs(x - 86)));
    }
    return c;
}

// The little data shop the heroine walks into: opaque, 150 x 168.
Rgba Shop(const TextMask& sign, float x, float y) {
    Rgba c = {0.96f, 0.9f, 0.78f, 1};
    if (std::fmod(y, 12.0f) < 1) c = Mix(c, {0.86f, 0.76f, 0.62f, 1}, 0.5f);
    // Roof and a striped, scalloped awning.
    c = Paint(c, {0.78f, 0.27f, 0.25f, 1}, Edge(30 - y));
    c = Paint(c, {1, 1, 1, 1},
              sign.At(x - (75 - float(sign.Width()) / 2), y - (16 - float(sign.Height()) / 2)));
    const float stripe = std::fmod(x, 18.0f);
    const float scallop = 44 + 5 * std::sqrt(std::max(0.0f, 1 - std::pow((stripe - 9) / 9, 2.0f)));
    c = Paint(c, stripe < 9 ? Rgba{0.93f, 0.4f, 0.38f, 1} : Rgba{1, 0.97f, 0.93f, 1},
              Edge(std::min(y - 30, scallop - y)));
    // Windows beside the door, with a potted flower on each sill.
    for (float wx : {12.0f, 114.0f}) {
        c = Paint(c, kBrown, Edge(Box(x, y, wx - 2, 68, wx + 26, 108)));
        c = Paint(c, Mix({0.7f, 0.88f, 0.98f, 1}, {0.9f, 0.97f, 1, 1}, (y - 70) / 36),
                  Edge(Box(x, y, wx, 70, wx + 24, 106)));
        c = Paint(c, kBrown, Edge(1 - std::abs(x - wx - 12)) * Edge(Box(x, y, wx, 70, wx + 24, 106)));
        c = Paint(c, {0.8f, 0.45f, 0.3f, 1}, Edge(Box(x, y, wx + 6, 112, wx + 18, 124)));
        c = Paint(c, {1.0f, 0.6f, 0.7f, 1}, Edge(Ellipse(x, y, wx + 12, 108, 7, 5)));
    }
    // The doorway, dark inside, with an indigo curtain split down the middle and a star on it.
    c = Paint(c, kBrown, Edge(Box(x, y, 38, 58, 112, 168)));
    c = Paint(c, {0.22f, 0.16f, 0.2f, 1}, Edge(Box(x, y, 43, 62, 107, 168)));
    const float curtain = std::min(Box(x, y, 43, 62, 107, 112), std::abs(x - 75) - 1.2f);
    c = Paint(c, {0.2f, 0.26f, 0.52f, 1}, Edge(curtain));
    c = Paint(c, {1, 0.95f, 0.85f, 1}, Edge(Star(x, y, 75, 86, 13)) * Edge(std::abs(x - 75) - 1.2f));
    // The frame round the whole front, and the step.
    c = Paint(c, {0.5f, 0.34f, 0.24f, 1}, Edge(Box(x, y, 0, 160, 150, 168)));
    c = Paint(c, kBrown, Edge(-Box(x, y, 4, 4, 146, 164)));
    return c;
}

// A four-pointed twinkle: a soft core and two thin rays.
float Twinkle(float x, float y, float cx, float cy, float size) {
    const float dx = std::abs(x - cx), dy = std::abs(y - cy);
    const float core = std::exp(-std::pow(std::hypot(dx, dy) / (size * 0.22f), 2.0f));
    const float rayH = Clamp01(1 - dx / size) * std::exp(-std::pow(dy / (size * 0.07f + 0.6f), 2.0f));
    const float rayV = Clamp01(1 - dy / size) * std::exp(-std::pow(dx / (size * 0.07f + 0.6f), 2.0f));
    return Clamp01(std::max(core, std::max(rayH, rayV)));
}

// Sparkles round the shop's roof and door, 239 x 140 (the shop spans x 43..193 here); the two
// sprites take turns, so each set of positions twinkles in its own beat.
Rgba Sparkles(int set, float x, float y) {
    static const float kPositions[2][7][3] = {
        {{30, 40, 16},
         {208, 30, 20},
         {118, 8, 12},
         {60, 118, 10},
         {180, 104, 14},
         {228, 86, 9},
         {12, 96, 11}},
        {{48, 14, 12}, {196, 70, 16}, {140, 20, 9}, {20, 64, 14}, {214, 124, 11}, {96, 128, 9}, {160, 0, 10}},
    };
    float a = 0;
    for (const auto& p : kPositions[set]) a = std::max(a, Twinkle(x, y, p[0], p[1] + 8, p[2]));
    return {1.0f, 0.97f, 0.78f, a};
}

// The gauge's frame, 766 x 37: a rounded rim round a track the bar fills (7.5..758.5 x 7.5..29.5).
Rgba Gauge(float x, float y) {
    Rgba c = Paint({}, {0.56f, 0.38f, 0.27f, 1}, Edge(RoundBox(x, y, 0.5f, 0.5f, 765.5f, 36.5f, 18)));
    c = Paint(c, {1.0f, 0.86f, 0.72f, 1}, Edge(RoundBox(x, y, 3.5f, 3.5f, 762.5f, 33.5f, 15)));
    c = Paint(c, {0.93f, 0.88f, 0.82f, 1}, Edge(RoundBox(x, y, 7, 7, 759, 30, 3)));
    return c;
}

// The bar's fill, 751 x 22, opaque: candy stripes under a light top edge.
Rgba Progress(float x, float y) {
    const bool light = std::fmod(x + y + 1000, 24.0f) < 12;
    Rgba c = light ? Rgba{1.0f, 0.66f, 0.7f, 1} : Rgba{0.98f, 0.5f, 0.58f, 1};
    c = Mix(c, {1, 1, 1, 1}, 0.35f * Clamp01(1 - y / 7));
    return Mix(c, {0.8f, 0.3f, 0.4f, 1}, 0.25f * Clamp01((y - 16) / 6));
}

// One dot of the spinner, 32 x 32.
Rgba Spinner(float x, float y) {
    return {1, 1, 1, Edge(Ellipse(x, y, 16, 16, 13, 13))};
}

// ---- Host pictures -----------------------------------------------------------------------------

// The backdrop of the first screen, 1920 x 1080: dusk colours with falling petals.
Rgba HostSplash(float x, float y) {
    const float t = y / 1080;
    Rgba c = Mix({0.14f, 0.12f, 0.3f, 1}, {0.62f, 0.34f, 0.46f, 1}, t * t);
    c = Paint(c, {1.0f, 0.72f, 0.62f, 1},
              0.35f * Clamp01(1 - std::hypot((x - 960) / 1100, (y - 1080) / 600)));
    const float petals = std::max(Petals(x, y, 150, 16, 0.22f, 5), Petals(x, y, 80, 8, 0.25f, 9) * 0.7f);
    return Paint(c, {1.0f, 0.78f, 0.88f, 1}, petals * 0.9f);
}

// The retry button, 96 x 96 (stretches between 24 and 72 on both axes).
Rgba HostButton(float x, float y) {
    Rgba c = Paint({}, {0.84f, 0.48f, 0.54f, 1}, Edge(RoundBox(x, y, 1, 1, 95, 95, 22)));
    return Paint(c, Mix({1, 1, 1, 1}, {1.0f, 0.86f, 0.88f, 1}, y / 96),
                 Edge(RoundBox(x, y, 4, 4, 92, 92, 19)));
}

// The bar's track and fill, 72 x 72 (stretch between 24 and 48).
Rgba HostTrack(float x, float y) {
    Rgba c = Paint({}, {1, 1, 1, 0.8f}, Edge(RoundBox(x, y, 1, 1, 71, 71, 22)));
    return Paint(c, {0.05f, 0.04f, 0.1f, 0.7f}, Edge(RoundBox(x, y, 3, 3, 69, 69, 20)));
}

Rgba HostFill(float x, float y) {
    Rgba c = Paint({}, Mix({1.0f, 0.7f, 0.78f, 1}, {0.92f, 0.4f, 0.55f, 1}, y / 72),
                   Edge(RoundBox(x, y, 3, 3, 69, 69, 20)));
    return Paint(c, {1, 1, 1, 1}, 0.35f * Edge(RoundBox(x, y, 8, 6, 64, 26, 10)));
}

bool WriteManifest(const std::string& path) {
    std::ofstream manifest(path);
    manifest << "# The download screen's atlas.\n"
                "bg.png\nheroine_ge.png\nheroine_rv.png\nbox.png\nkirakira1.png\nkirakira2.png\n"
                "gauge.png\nprogress.png\nkurukuru.png\n";
    return bool(manifest);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ATLASDIR HOSTDIR\n", kProgram);
        return 2;
    }
    const std::string atlas = std::string(argv[1]) + "/";
    const std::string hostDir = std::string(argv[2]) + "/";
    if (!host::Files::CreateDirectories(atlas) || !host::Files::CreateDirectories(hostDir)) {
        std::fprintf(stderr, "%s: cannot create %s or %s\n", kProgram, atlas.c_str(), hostDir.c_str());
        return 1;
    }
    const TextMask sign(kSans, "データ屋", 17);
    const struct {
        std::string path;
        int width, height;
        Shader shade;
    } pictures[] = {
        {atlas + "bg.png", 960, 540, Background},
        {atlas + "heroine_ge.png", 136, 168, [](float x, float y) { return Heroine(false, x, y); }},
        {atlas + "heroine_rv.png", 136, 168, [](float x, float y) { return Heroine(true, x, y); }},
        {atlas + "box.png", 150, 168, [&](float x, float y) { return Shop(sign, x, y); }},
        {atlas + "kirakira1.png", 239, 140, [](float x, float y) { return Sparkles(0, x, y); }},
        {atlas + "kirakira2.png", 239, 140, [](float x, float y) { return Sparkles(1, x, y); }},
        {atlas + "gauge.png", 766, 37, Gauge},
        {atlas + "progress.png", 751, 22, Progress},
        {atlas + "kurukuru.png", 32, 32, Spinner},
        {hostDir + "splash.png", 1920, 1080, HostSplash},
        {hostDir + "button.png", 96, 96, HostButton},
        {hostDir + "progressbg.png", 72, 72, HostTrack},
        {hostDir + "progressbody.png", 72, 72, HostFill},
    };
    for (const auto& picture : pictures) {
        if (!Save(Draw(picture.width, picture.height, picture.shade), picture.path, kProgram)) return 1;
    }
    return WriteManifest(atlas + "download.txt") ? 0 : 1;
}
