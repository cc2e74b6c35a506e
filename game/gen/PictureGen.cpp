// Draws the demo's backgrounds, event picture and two characters (body, expressions with
// three eye states and three mouth levels) as PNGs for `rinto-tool pic build` and
// `rinto-tool bup build`. Run by the build: rinto-picture-gen OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "Canvas.h"
#include "host/Files.h"

namespace {

using namespace rinto::gen;

// Evening hills: a warm sky, the sun low behind three rows of hills, soft clouds. 960 x 540.
Rgba Hills(float x, float y) {
    const float t = y / 540;
    Rgba c = Mix(Rgba{0.28f, 0.36f, 0.66f, 1}, Rgba{0.98f, 0.66f, 0.42f, 1}, Clamp01(t * 1.4f));
    const float sun = std::hypot(x - 640, y - 330);
    c = Paint(c, {1.0f, 0.93f, 0.7f, 1}, Edge(46 - sun));
    c = Paint(c, {1.0f, 0.85f, 0.6f, 1}, 0.35f * Clamp01(1 - (sun - 46) / 140));
    for (int i = 0; i < 3; ++i) {
        const float cloudY = 90 + 60 * float(i), cloudX = 200 + 280 * float(i);
        const float d = ValueNoise(x / 60 + float(i) * 7, y / 25) * 0.6f + Clamp01(1 - std::hypot((x - cloudX) / 170, (y - cloudY) / 28));
        c = Paint(c, {1.0f, 0.9f, 0.88f, 1}, Clamp01((d - 0.75f) * 3) * 0.8f);
    }
    const Rgba hills[3] = {{0.45f, 0.42f, 0.58f, 1}, {0.3f, 0.38f, 0.45f, 1}, {0.16f, 0.26f, 0.22f, 1}};
    for (int i = 0; i < 3; ++i) {
        const float base = 360 + 60 * float(i);
        const float ridge = base - 40 * std::sin(x / (170 - 30 * float(i)) + float(i) * 2) - 18 * std::sin(x / 53 + float(i));
        c = Paint(c, hills[i], Edge(y - ridge));
    }
    return c;
}

// A classroom by day: wall, window with sky, blackboard, floor boards and a desk. 960 x 540.
Rgba Room(float x, float y) {
    Rgba c = Mix(Rgba{0.93f, 0.9f, 0.82f, 1}, Rgba{0.83f, 0.79f, 0.7f, 1}, y / 400);
    // Window with the sky and its frame.
    const float window = Box(x, y, 560, 70, 900, 330);
    if (window > 0) {
        c = Mix(Rgba{0.55f, 0.75f, 0.95f, 1}, Rgba{0.85f, 0.92f, 1.0f, 1}, (y - 70) / 260);
        const float cloud = ValueNoise(x / 40, y / 18) * Clamp01(1 - std::abs(y - 150) / 50);
        c = Paint(c, {1, 1, 1, 1}, Clamp01((cloud - 0.35f) * 3));
    }
    const float frame = std::max({Edge(8 - std::abs(window)), Edge(5 - std::abs(x - 730)) * Edge(window),
                                  Edge(5 - std::abs(y - 200)) * Edge(window)});
    c = Paint(c, {0.96f, 0.96f, 0.94f, 1}, frame);
    // Blackboard.
    const float board = Box(x, y, 60, 90, 470, 300);
    c = Paint(c, {0.36f, 0.26f, 0.18f, 1}, Edge(board + 8));
    c = Paint(c, {0.14f, 0.3f, 0.22f, 1}, Edge(board));
    c = Paint(c, {0.9f, 0.9f, 0.85f, 1}, 0.7f * Edge(1.2f - std::abs(y - 160 - 12 * std::sin(x / 30))) * Edge(Box(x, y, 110, 0, 300, 540)));
    // Floor boards.
    if (y > 400) {
        const float board = std::fmod(x + 40 * std::floor((y - 400) / 35), 160.0f);
        Rgba wood = Mix(Rgba{0.62f, 0.44f, 0.28f, 1}, Rgba{0.5f, 0.34f, 0.2f, 1}, ValueNoise(x / 90, y / 6));
        wood = Paint(wood, {0.35f, 0.22f, 0.12f, 1}, Edge(1 - std::min(board, std::fmod(y - 400.0f, 35.0f))));
        c = Paint(c, wood, Edge(y - 400));
    }
    // A desk.
    c = Paint(c, {0.7f, 0.5f, 0.3f, 1}, Edge(Box(x, y, 180, 380, 470, 400)));
    c = Paint(c, {0.3f, 0.3f, 0.32f, 1}, Edge(Box(x, y, 195, 400, 205, 520)) + Edge(Box(x, y, 445, 400, 455, 520)));
    return c;
}

// The event picture: night, a cherry tree in bloom under the moon, petals in the air. 960 x 540.
Rgba Night(float x, float y) {
    Rgba c = Mix(Rgba{0.05f, 0.06f, 0.18f, 1}, Rgba{0.2f, 0.16f, 0.35f, 1}, y / 540);
    if (Hash(int(x), int(y)) > 0.9993f) c = {1, 1, 0.9f, 1};
    const float moon = std::hypot(x - 760, y - 110);
    c = Paint(c, {0.98f, 0.96f, 0.85f, 1}, Edge(48 - moon));
    c = Paint(c, {0.7f, 0.7f, 0.9f, 1}, 0.25f * Clamp01(1 - (moon - 48) / 120));
    c = Paint(c, {0.08f, 0.1f, 0.12f, 1}, Edge(y - (470 + 10 * std::sin(x / 80))));
    // Trunk and branches.
    const float trunk = 26 - std::abs(x - 300 - 0.1f * (y - 500)) + 0.05f * (y - 300);
    c = Paint(c, {0.18f, 0.1f, 0.1f, 1}, Edge(trunk) * Edge(y - 230));
    for (int i = 0; i < 4; ++i) {
        const float angle = -0.9f + 0.6f * float(i);
        const float along = (x - 300) * std::cos(angle) + (y - 300) * std::sin(angle);
        const float across = -(x - 300) * std::sin(angle) + (y - 300) * std::cos(angle);
        c = Paint(c, {0.18f, 0.1f, 0.1f, 1}, Edge(8 - along * 0.02f - std::abs(across)) * Edge(along) * Edge(200 - along));
    }
    // Blossom crown: clusters of pink, darker underneath, lit by the moon on the right.
    if (std::hypot((x - 310) / 300, (y - 200) / 190) < 1) {
        for (int i = 0; i < 90; ++i) {
            const float angle = 2 * kPi * Hash(i, 3), reach = std::sqrt(Hash(i, 4));
            const float cx = 310 + 240 * reach * std::cos(angle), cy = 200 + 130 * reach * std::sin(angle);
            const float radius = 22 + 16 * Hash(i, 5);
            const float inside = Ellipse(x, y, cx, cy, radius, radius * 0.8f);
            if (inside < -1) continue;
            const float light = Clamp01(0.5f + (x - cx) / (2 * radius) - (y - cy) / (3 * radius));
            Rgba petal = Mix(Rgba{0.86f, 0.5f, 0.64f, 1}, Rgba{1.0f, 0.86f, 0.92f, 1}, light);
            petal = Mix(petal, Rgba{1, 0.95f, 0.97f, 1}, 0.3f * ValueNoise(x / 4, y / 4));
            c = Paint(c, petal, Edge(inside));
        }
    }
    // Petals.
    for (int i = 0; i < 40; ++i) {
        const float px = 80 + 870 * Hash(i, 1), py = 60 + 460 * Hash(i, 2);
        c = Paint(c, {1.0f, 0.8f, 0.88f, 1}, Edge(Ellipse(x, y, px, py, 4, 2.5f)));
    }
    return c;
}

// A character: skin, hair, clothes; the face parts sit in fixed places so expressions fit.
struct Look {
    Rgba hair, hairShade, clothes, trim, eyes;
    bool longHair;
};
constexpr int kCharWidth = 360, kCharHeight = 540;
constexpr float kFaceX = 180, kFaceY = 150;

Rgba Body(const Look& look, float x, float y) {
    Rgba c;
    if (look.longHair) c = Paint(c, look.hairShade, Edge(Ellipse(x, y, kFaceX, kFaceY + 90, 118, 190)) * Edge(430 - y));
    // Shoulders and dress.
    const float dress = std::min(Ellipse(x, y, kFaceX, 470, 170, 220), y - 250);
    c = Paint(c, look.clothes, Edge(dress));
    c = Paint(c, look.trim, Edge(6 - std::abs(Ellipse(x, y, kFaceX, 250, 60, 40))) * Edge(y - 250));
    c = Paint(c, look.trim, Edge(Box(x, y, kFaceX - 14, 300, kFaceX + 14, 330)) * 0.9f);
    // Neck and head.
    c = Paint(c, {1.0f, 0.88f, 0.8f, 1}, Edge(Box(x, y, kFaceX - 22, kFaceY + 60, kFaceX + 22, 262)));
    c = Paint(c, {1.0f, 0.9f, 0.83f, 1}, Edge(Ellipse(x, y, kFaceX, kFaceY, 82, 96)));
    // Fringe and side hair.
    const float fringe = std::min(Ellipse(x, y, kFaceX, kFaceY - 30, 96, 80),
                                  kFaceY - 8 + 14 * std::cos((x - kFaceX) / 9) - y);
    c = Paint(c, look.hair, Edge(fringe));
    c = Paint(c, look.hair, Edge(Ellipse(x, y, kFaceX - 84, kFaceY + 30, 18, 80)) + Edge(Ellipse(x, y, kFaceX + 84, kFaceY + 30, 18, 80)));
    c = Paint(c, {1, 1, 1, 0.5f}, Edge(3 - std::abs(Ellipse(x, y, kFaceX - 20, kFaceY - 70, 40, 14))) * Edge(y - kFaceY + 75));
    return c;
}

// The expression's base: brows and cheeks, over the face only.
Rgba Base(const Look& look, bool cross, float x, float y) {
    Rgba c;
    if (std::abs(y - kFaceY) > 60 || std::abs(x - kFaceX) > 70) return c;
    for (float side : {-1.0f, 1.0f}) {
        const float bx = kFaceX + side * 30;
        const float slope = cross ? 0.35f * side : -0.1f * side;
        const float brow = 2.2f - std::abs(y - (kFaceY - 28) - slope * (x - bx));
        c = Paint(c, look.hairShade, Edge(brow) * Edge(14 - std::abs(x - bx)));
        c = Paint(c, {1.0f, 0.55f, 0.6f, 1}, (cross ? 0.15f : 0.35f) * Clamp01(1 - std::hypot((x - kFaceX - side * 44) / 16, (y - kFaceY - 20) / 8)));
    }
    return c;
}

Rgba Eyes(const Look& look, int state, bool cross, float x, float y) {
    Rgba c;
    for (float side : {-1.0f, 1.0f}) {
        const float ex = kFaceX + side * 30, ey = kFaceY - 2;
        if (state == 2) {
            const float lid = 2 - std::abs(y - (ey + 4 - 0.02f * (x - ex) * (x - ex) * (cross ? -1 : 1)));
            c = Paint(c, {0.2f, 0.12f, 0.1f, 1}, Edge(lid) * Edge(13 - std::abs(x - ex)));
            continue;
        }
        const float open = state == 0 ? 1.0f : 0.45f;
        const float top = ey + 6 - 16 * open;
        const float white = std::min(Ellipse(x, y, ex, ey, 13, 15), y - top);
        c = Paint(c, {1, 1, 1, 1}, Edge(white));
        c = Paint(c, look.eyes, Edge(std::min(Ellipse(x, y, ex, ey + 1, 8, 11), y - top)));
        c = Paint(c, {0.08f, 0.05f, 0.1f, 1}, Edge(std::min(Ellipse(x, y, ex, ey + 2, 4, 5), y - top)));
        c = Paint(c, {1, 1, 1, 1}, Edge(Ellipse(x, y, ex - 3, ey - 3, 2, 2)) * Edge(y - top));
        c = Paint(c, {0.2f, 0.12f, 0.1f, 1}, Edge(2 - std::abs(y - top)) * Edge(14 - std::abs(x - ex)));
    }
    return c;
}

Rgba Mouth(int level, bool cross, float x, float y) {
    Rgba c;
    const float mx = kFaceX, my = kFaceY + 46;
    if (level == 0) {
        const float curve = cross ? 0.03f : -0.03f;
        c = Paint(c, {0.55f, 0.25f, 0.25f, 1}, Edge(1.4f - std::abs(y - my - curve * (x - mx) * (x - mx))) * Edge(10 - std::abs(x - mx)));
        return c;
    }
    const float ry = level == 1 ? 4.0f : 8.0f;
    c = Paint(c, {0.55f, 0.2f, 0.22f, 1}, Edge(Ellipse(x, y, mx, my, 9, ry)));
    c = Paint(c, {0.95f, 0.55f, 0.55f, 1}, Edge(Ellipse(x, y, mx, my + ry * 0.5f, 5, ry * 0.4f)));
    return c;
}

bool Save(const host::PngImage& image, const std::string& path) { return rinto::gen::Save(image, path, "rinto-picture-gen"); }

// Picture parts store their transparent pixels as black: they compress better.
host::PngImage DrawPart(int width, int height, const Shader& shade) {
    return Draw(width, height, shade, Transparent::kBlack);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rinto-picture-gen OUTDIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    if (!host::Files::CreateDirectories(dir)) {
        std::fprintf(stderr, "rinto-picture-gen: cannot create %s\n", dir.c_str());
        return 1;
    }
    bool ok = Save(DrawPart(960, 540, Hills), dir + "bg_hills.png") && Save(DrawPart(960, 540, Room), dir + "bg_room.png") &&
              Save(DrawPart(960, 540, Night), dir + "ev_sakura.png");
    const struct {
        const char* name;
        Look look;
    } characters[] = {
        {"hiyori", {{0.35f, 0.22f, 0.16f, 1}, {0.25f, 0.15f, 0.1f, 1}, {0.25f, 0.3f, 0.55f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.45f, 0.3f, 0.2f, 1}, true}},
        {"akane", {{0.75f, 0.3f, 0.25f, 1}, {0.55f, 0.2f, 0.18f, 1}, {0.9f, 0.85f, 0.8f, 1}, {0.8f, 0.2f, 0.25f, 1}, {0.2f, 0.5f, 0.35f, 1}, false}},
    };
    for (const auto& character : characters) {
        const std::string prefix = dir + character.name;
        const Look& look = character.look;
        ok = ok && Save(DrawPart(kCharWidth, kCharHeight, [&](float x, float y) { return Body(look, x, y); }), prefix + "_body.png");
        for (int e = 0; e < 2; ++e) {
            const bool cross = e == 1;
            const std::string expression = prefix + (cross ? "_angry" : "_smile");
            ok = ok && Save(DrawPart(kCharWidth, kCharHeight, [&](float x, float y) { return Base(look, cross, x, y); }), expression + "_base.png");
            for (int k = 0; k < 3; ++k) {
                ok = ok && Save(DrawPart(kCharWidth, kCharHeight, [&](float x, float y) { return Eyes(look, k, cross, x, y); }),
                                expression + "_eyes" + std::to_string(k) + ".png");
                ok = ok && Save(DrawPart(kCharWidth, kCharHeight, [&](float x, float y) { return Mouth(k, cross, x, y); }),
                                expression + "_mouth" + std::to_string(k) + ".png");
            }
        }
    }
    return ok ? 0 : 1;
}
