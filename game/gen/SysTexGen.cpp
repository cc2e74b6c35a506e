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

// A blossom of five petals around (cx, cy), radius r: coverage 0 ... 1.
float Flower(float x, float y, float cx, float cy, float r) {
    const float dx = x - cx, dy = y - cy;
    const float d = std::hypot(dx, dy);
    float turn = std::atan2(dy, dx) / (2 * kPi) * 5 + 0.25f;
    turn -= std::floor(turn);
    const float shape = 0.55f + 0.45f * std::cos(kPi * (turn - 0.5f));
    return Edge(r * shape - d);
}

// The alert dialog's window, 256 x 256 drawn as a nine-patch with 96-pixel corners: a deep plum
// body with a soft shadow, a gold rim and a fine inner line, a header rule under the top
// corners and a blossom in each of them.
Rgba DialogFrame(float x, float y) {
    Rgba c;
    c = Paint(c, {0.1f, 0.02f, 0.08f, 0.5f}, Clamp01(RoundBox(x, y, 10, 16, 246, 250, 44) / 10));
    const float body = RoundBox(x, y, 12, 12, 244, 244, 40);
    const float t = y / 256;
    c = Paint(c, {0.26f - 0.08f * t, 0.12f - 0.04f * t, 0.22f - 0.06f * t, 0.95f}, Edge(body));
    const Rgba gold = {0.93f, 0.78f, 0.5f, 1};
    c = Paint(c, gold, Edge(2.2f - std::abs(body - 3)));
    c = Paint(c, {0.95f, 0.72f, 0.78f, 0.55f}, Edge(0.9f - std::abs(body - 11)));
    c = Paint(c, {0.93f, 0.78f, 0.5f, 0.7f}, Edge(1.1f - std::abs(y - 88)) * Edge(body - 30));
    for (float fx : {48.0f, 208.0f}) {
        c = Paint(c, {0.98f, 0.76f, 0.83f, 0.9f}, Flower(x, y, fx, 52, 16));
        c = Paint(c, {1.0f, 0.9f, 0.6f, 1}, Edge(3.5f - std::hypot(x - fx, y - 52)));
    }
    return c;
}

// A dialog button, 96 x 64 drawn as a nine-patch with 24-pixel corners: a cream plate with a rose
// rim and a gloss along its top. The dialog tints a second copy over it while it is pressed.
Rgba DialogButton(float x, float y) {
    Rgba c;
    const float plate = RoundBox(x, y, 3, 3, 93, 61, 20);
    c = Paint(c, {1.0f, 0.96f - 0.04f * y / 64, 0.92f - 0.05f * y / 64, 0.88f}, Edge(plate));
    c = Paint(c, {1, 1, 1, 0.35f}, Edge(plate) * Clamp01((24 - y) / 16));
    c = Paint(c, {0.86f, 0.52f, 0.6f, 1}, Edge(1.6f - std::abs(plate - 1.5f)));
    return c;
}

// The scroll bar's strips, 64 x 64: the track in the upper half (a thin groove), the thumb in the
// lower half (a rounded bar); both run along x with 20-pixel caps. `warm` is the second style.
Rgba ScrollStrips(bool warm, float x, float y) {
    Rgba c;
    if (y < 32) {
        const float groove = Capsule(x, y, 10, 16, 54, 16, 6);
        c = Paint(c, {0.15f, 0.06f, 0.12f, 0.45f}, Edge(groove));
        c = Paint(c, {1, 1, 1, 0.5f}, Edge(1.2f - std::abs(groove)));
        return c;
    }
    const float bar = Capsule(x, y, 12, 48, 52, 48, 11);
    const Rgba top = warm ? Rgba{0.98f, 0.86f, 0.6f, 1} : Rgba{0.99f, 0.78f, 0.85f, 1};
    const Rgba bottom = warm ? Rgba{0.82f, 0.58f, 0.3f, 1} : Rgba{0.86f, 0.42f, 0.58f, 1};
    c = Paint(c, Mix(top, bottom, Clamp01((y - 37) / 22)), Edge(bar));
    c = Paint(c, {1, 1, 1, 0.55f}, Edge(bar) * Clamp01((44 - y) / 6));
    c = Paint(c, {1, 1, 1, 0.9f}, Edge(1.2f - std::abs(bar)));
    return c;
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
    const host::PngImage sakura = Draw(
        5 * 64, 64,
        [](float x, float y) {
            const int frame = std::min(4, int(x / 64));
            return Blossom(frame, x - 64 * float(frame), y);
        },
        Transparent::kKeepTint);
    const host::PngImage drag = Draw(32, 32, Spark, Transparent::kKeepTint);
    const host::PngImage frame = Draw(256, 256, DialogFrame, Transparent::kKeepTint);
    const host::PngImage button = Draw(96, 64, DialogButton, Transparent::kKeepTint);
    const host::PngImage scroll = Draw(
        64, 64, [](float x, float y) { return ScrollStrips(false, x, y); }, Transparent::kKeepTint);
    const host::PngImage scroll2 = Draw(
        64, 64, [](float x, float y) { return ScrollStrips(true, x, y); }, Transparent::kKeepTint);
    if (!touch.Save(dir + "touch.png") || !sakura.Save(dir + "sakura.png") || !drag.Save(dir + "drag.png") ||
        !frame.Save(dir + "dialog_frame.png") || !button.Save(dir + "dialog_button.png") ||
        !scroll.Save(dir + "scroll.png") || !scroll2.Save(dir + "scroll2.png")) {
        return 1;
    }

    std::ofstream manifest(dir + "systex.txt");
    manifest << "# The system atlas: the touch effect's sprites, the alert dialog's and the scroll bar's.\n"
                "touch.png\n"
                "sakura.png\n"
                "drag.png\n"
                "dialog_frame.png\n"
                "dialog_button.png\n"
                "scroll.png\n"
                "scroll2.png\n";
    return manifest ? 0 : 1;
}
