// Draws the demo's backgrounds, event pictures and its two characters as PNGs for
// `rinto-tool pic build` and `rinto-tool bup build`: the cherry slope, the art room, the hills
// at dusk, the street in the rain, the lone cherry at night and the sketch left behind, the view
// from the hill (larger than the screen), the promise's linked fingers, the cherry a year later; 春日ひより
// (long brown hair, the navy sailor uniform) and 茜 (short red hair with a clip, a beige cardigan
// over the uniform), each with four expressions of three eye states and three mouth levels.
// Run by the build: rinto-picture-gen OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "Canvas.h"
#include "host/Files.h"
#include "host/PngImage.h"

namespace {

using namespace rinto::gen;

float Fract(float v) {
    return v - std::floor(v);
}
Rgba Scale(const Rgba& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Rgba Lift(const Rgba& c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
// A shape with a darker outline `line` pixels wide, the way the characters are inked.
Rgba Outlined(const Rgba& under, const Rgba& fill, float inside, float line = 1.6f) {
    return Paint(Paint(under, Scale(fill, 0.45f), Edge(inside + line)), fill, Edge(inside));
}
// The smaller of two signed distances with the corner between them rounded over `k` pixels.
float SoftMin(float a, float b, float k) {
    const float h = Clamp01(0.5f + 0.5f * (b - a) / k);
    return Mix(b, a, h) - k * h * (1 - h);
}
// A lock of hair from (x0, y0) to (x1, y1): `r0` wide at its root, `r1` at its tip, bowed
// sideways by `bend` in the middle.
float Strand(float x, float y, float x0, float y0, float x1, float y1, float r0, float r1, float bend) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::hypot(dx, dy);
    const float t = Clamp01(((x - x0) * dx + (y - y0) * dy) / (length * length));
    const float nx = -dy / length, ny = dx / length;
    const float bow = bend * std::sin(kPi * t);
    const float cx = x0 + t * dx + nx * bow, cy = y0 + t * dy + ny * bow;
    return Mix(r0, r1, t) - std::hypot(x - cx, y - cy);
}
// Soft noise of a few octaves, 0 … 1.
float Fbm(float x, float y) {
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * ValueNoise(x, y);
        x = x * 2.03f + 17.1f, y = y * 2.03f + 5.3f;
        amplitude *= 0.5f;
    }
    return sum / 0.9375f;
}

// A clump of cherry blossom: a lumpy cloud of florets, pink in its shade and nearly white where
// the light comes from (`lx`, `ly`), its edge broken into small flowers.
Rgba Blossom(Rgba c, float x, float y, float cx, float cy, float radius, int seed, float lx, float ly,
             float brightness, const Rgba& tint = {1, 1, 1, 1}) {
    if (std::abs(x - cx) > radius * 1.4f || std::abs(y - cy) > radius * 1.1f) return c;
    const float ox = 37.0f * float(seed % 17), oy = 11.0f * float(seed % 13);
    const float scale = 6 + radius * 0.12f;
    const float lumps = Fbm(x / scale + ox, y / scale + oy);
    const float inside = Ellipse(x, y, cx, cy, radius, radius * 0.72f) + radius * 0.55f * (lumps - 0.5f);
    if (inside < -1.5f) return c;
    const float florets = ValueNoise(x / 2.6f + ox, y / 2.6f + oy);
    const float lit =
        Clamp01(0.55f + (lx * (x - cx) + ly * (y - cy)) / (1.4f * radius) + 0.6f * (lumps - 0.5f));
    Rgba petal = Mix(Rgba{0.84f, 0.5f, 0.64f, 1}, Rgba{1.0f, 0.9f, 0.94f, 1}, lit);
    petal = Mix(petal, Rgba{1, 0.97f, 0.98f, 1}, 0.3f * florets * lit);
    petal = Mix(petal, Rgba{0.72f, 0.42f, 0.55f, 1}, 0.35f * Clamp01(1 - florets * 2.2f));
    petal = Scale(petal, brightness);
    petal = {petal.r * tint.r, petal.g * tint.g, petal.b * tint.b, 1};
    c = Paint(c, petal, Edge(inside + 2.5f * (florets - 0.5f)));
    return c;
}

// ---- Backgrounds, 960 x 540 ---------------------------------------------------------------

// 桜坂 in the morning: the road climbs to the school at the top, between two rows of cherry
// trees whose crowns meet overhead; petals lie on the road.
Rgba Sakurazaka(float x, float y) {
    const float vx = 560, vy = 228;  // where the road meets the crest of the hill
    Rgba c = Mix(Rgba{0.52f, 0.72f, 0.95f, 1}, Rgba{0.9f, 0.93f, 0.97f, 1}, Clamp01(y / 260));
    const float cloud = Fbm(x / 160, y / 45);
    c = Paint(c, {1, 1, 1, 1}, Clamp01((cloud - 0.55f) * 3) * Clamp01(1 - y / 220) * 0.8f);
    // The school at the top of the slope.
    const float school = Box(x, y, 470, 150, 690, vy + 4);
    if (school > -1) {
        Rgba wall = Mix(Rgba{0.93f, 0.91f, 0.86f, 1}, Rgba{0.82f, 0.8f, 0.76f, 1}, (y - 150) / 80);
        const float wx = Fract((x - 470) / 22), wy = Fract((y - 158) / 24);
        if (y > 158 && y < vy - 6 && wx > 0.25f && wx < 0.8f && wy > 0.2f && wy < 0.7f)
            wall = Mix(Rgba{0.55f, 0.68f, 0.8f, 1}, Rgba{0.75f, 0.85f, 0.92f, 1}, wy);
        c = Paint(c, wall, Edge(school));
        c = Paint(c, {0.6f, 0.58f, 0.55f, 1}, Edge(Box(x, y, 465, 144, 695, 151)));
        c = Paint(c, {0.75f, 0.72f, 0.68f, 1}, Edge(Box(x, y, 568, 122, 592, 150)));  // the clock tower
        c = Paint(c, {0.95f, 0.95f, 0.9f, 1}, Edge(6 - std::hypot(x - 580, y - 133)));
    }
    // Grass banks on both sides of the road.
    if (y > vy - 2) {
        const float d = (y - vy) / (540 - vy);  // 0 at the crest, 1 at the bottom
        Rgba bank = Mix(Rgba{0.55f, 0.7f, 0.45f, 1}, Rgba{0.35f, 0.55f, 0.3f, 1}, d);
        bank = Mix(bank, Rgba{0.45f, 0.62f, 0.38f, 1}, 0.4f * ValueNoise(x / 6, y / 3));
        c = Paint(c, bank, Edge(y - vy));
        // The road, its kerbs and the petals on it.
        const float half = 30 + 470 * d, centre = vx - 120 * d;
        const float road = half - std::abs(x - centre);
        if (road > -8) {
            Rgba asphalt = Mix(Rgba{0.72f, 0.7f, 0.7f, 1}, Rgba{0.56f, 0.54f, 0.55f, 1}, d);
            asphalt = Mix(asphalt, Rgba{0.5f, 0.48f, 0.5f, 1}, 0.3f * ValueNoise(x / 2, y / 2));
            c = Paint(c, {0.85f, 0.84f, 0.8f, 1}, Edge(road + 6 * d + 2));
            c = Paint(c, asphalt, Edge(road));
            c = Paint(c, {0.95f, 0.95f, 0.93f, 1}, Edge(1.2f + 2 * d - std::abs(road - 20 * d)) * 0.8f);
            // Fallen petals, thicker along the kerbs, in cells that grow as the road comes near.
            const float edgeness = Clamp01(1 - road / (half + 1));
            const float cellW = 3 + 10 * d, cellH = 2 + 5 * d;
            const int px = int(std::floor(x / cellW)), py = int(std::floor(y / cellH));
            if (Hash(px, py) > 0.9f - 0.25f * edgeness * edgeness) {
                const float petal = Ellipse(x, y, (float(px) + 0.3f + 0.4f * Hash(px, py + 7)) * cellW,
                                            (float(py) + 0.5f) * cellH, 0.4f * cellW, 0.3f * cellH);
                c = Paint(c, Mix(Rgba{1.0f, 0.8f, 0.87f, 1}, Rgba{1, 0.93f, 0.95f, 1}, Hash(py, px)),
                          Edge(petal));
            }
        }
    }
    // Two rows of trees, far to near, so the nearer crowns cover the farther ones.
    for (int depth = 7; depth >= 0; --depth) {
        const float k = 1.0f / (1 + 0.55f * float(depth));  // perspective scale
        for (int side = -1; side <= 1; side += 2) {
            const float baseX = vx - 120 + float(side) * 560 * k + 120 * (1 - k) * 0.0f;
            const float baseY = vy + (600 - vy) * k;
            const float tx = baseX + float(side) * 40 * k, height = 420 * k, width = 16 * k + 2;
            // Trunk leaning towards the road.
            const float lean = -float(side) * 0.25f;
            const float along = (baseY - y) / height;
            if (along > -0.05f && along < 0.8f) {
                const float trunkX = tx + lean * (baseY - y);
                Rgba bark =
                    Mix(Rgba{0.3f, 0.22f, 0.2f, 1}, Rgba{0.45f, 0.35f, 0.3f, 1}, ValueNoise(x / 3, y / 9));
                c = Paint(c, Scale(bark, 0.75f + 0.25f * k),
                          Edge(width * (1 - 0.4f * along) - std::abs(x - trunkX)));
            }
            // The crown, reaching over the road, on branches that show between its clumps.
            const float crownX = tx + lean * height * 0.75f, crownY = baseY - height * 0.8f;
            const float forkX = tx + lean * height * 0.55f, forkY = baseY - height * 0.55f;
            float clumpX[7], clumpY[7];
            for (int b = 0; b < 7; ++b) {
                clumpX[b] =
                    crownX + (-float(side) * 150 * Hash(depth * 2 + side, b) - float(side) * 40) * k * 1.6f;
                clumpY[b] = crownY + (Hash(depth * 2 + side, b + 20) - 0.6f) * 160 * k;
                const Rgba branch = {0.3f, 0.22f, 0.22f, 1};
                c = Paint(c, branch,
                          Edge(Strand(x, y, forkX, forkY, clumpX[b], clumpY[b], width * 0.6f, 1.2f, 10 * k)));
            }
            for (int b = 0; b < 7; ++b) {
                c = Blossom(c, x, y, clumpX[b], clumpY[b], (90 + 50 * Hash(depth, b + side)) * k,
                            depth * 31 + b * 7 + side + 40, -0.6f, -0.8f, 0.86f + 0.14f * (1 - k));
            }
        }
    }
    // Morning light from the top left, and a few petals in the air.
    c = Mix(c, Rgba{1, 0.98f, 0.92f, 1}, 0.18f * Clamp01(1 - std::hypot(x - 120, y + 40) / 700));
    for (int i = 0; i < 26; ++i) {
        const float px = 960 * Hash(i, 91), py = 520 * Hash(i, 92);
        const float a = 2 * kPi * Hash(i, 93);
        const float u = (x - px) * std::cos(a) + (y - py) * std::sin(a),
                    v = -(x - px) * std::sin(a) + (y - py) * std::cos(a);
        c = Paint(c, {1.0f, 0.84f, 0.9f, 1}, Edge(Ellipse(u, v, 0, 0, 5, 3)));
    }
    return c;
}

// The art room: the blackboard, the window with the sky, an easel with a painting of a cherry
// tree, the floor boards and a desk.
Rgba Room(float x, float y) {
    Rgba c = Mix(Rgba{0.93f, 0.9f, 0.82f, 1}, Rgba{0.83f, 0.79f, 0.7f, 1}, y / 400);
    // Window with the sky and its frame.
    const float window = Box(x, y, 560, 70, 900, 330);
    if (window > 0) {
        c = Mix(Rgba{0.55f, 0.75f, 0.95f, 1}, Rgba{0.85f, 0.92f, 1.0f, 1}, (y - 70) / 260);
        const float cloud = ValueNoise(x / 40, y / 18) * Clamp01(1 - std::abs(y - 150) / 50);
        c = Paint(c, {1, 1, 1, 1}, Clamp01((cloud - 0.35f) * 3));
        c = Blossom(c, x, y, 860, 300, 70, 7, -0.6f, -0.8f, 1.0f);
        c = Blossom(c, x, y, 600, 320, 50, 8, -0.6f, -0.8f, 1.0f);
    }
    const float frame = std::max({Edge(8 - std::abs(window)), Edge(5 - std::abs(x - 730)) * Edge(window),
                                  Edge(5 - std::abs(y - 200)) * Edge(window)});
    c = Paint(c, {0.96f, 0.96f, 0.94f, 1}, frame);
    // Blackboard.
    const float board = Box(x, y, 60, 90, 470, 300);
    c = Paint(c, {0.36f, 0.26f, 0.18f, 1}, Edge(board + 8));
    c = Paint(c, {0.14f, 0.3f, 0.22f, 1}, Edge(board));
    c = Paint(
        c, {0.9f, 0.9f, 0.85f, 1},
        0.7f * Edge(1.2f - std::abs(y - 160 - 12 * std::sin(x / 30))) * Edge(Box(x, y, 110, 0, 300, 540)));
    c = Paint(c, {0.95f, 0.75f, 0.8f, 1}, 0.7f * Edge(1.2f - std::abs(std::hypot(x - 380, y - 200) - 34)));
    // The wainscot along the bottom of the wall.
    c = Paint(c, {0.78f, 0.68f, 0.55f, 1}, Edge(y - 336) * Edge(400 - y));
    c = Paint(c, {0.62f, 0.5f, 0.38f, 1}, Edge(3 - std::abs(y - 336)));
    // Canvases leaning against the wall between the blackboard and the window.
    for (int i = 0; i < 3; ++i) {
        const float left = 486 + 14 * float(i), top = 300 + 12 * float(i), lean = 0.12f;
        const float canvasBack =
            std::min({x - left - lean * (y - top), left + 70 - 4 * float(i) - x + lean * (y - top) * 0,
                      y - top, 404 - y});
        const Rgba back = Mix(Rgba{0.86f, 0.82f, 0.74f, 1}, Rgba{0.72f, 0.62f, 0.48f, 1}, float(i) / 2);
        c = Outlined(c, back, canvasBack, 1.2f);
    }
    // Floor boards.
    if (y > 400) {
        const float plank = std::fmod(x + 40 * std::floor((y - 400) / 35), 160.0f);
        Rgba wood = Mix(Rgba{0.62f, 0.44f, 0.28f, 1}, Rgba{0.5f, 0.34f, 0.2f, 1}, ValueNoise(x / 90, y / 6));
        wood = Paint(wood, {0.35f, 0.22f, 0.12f, 1}, Edge(1 - std::min(plank, std::fmod(y - 400.0f, 35.0f))));
        c = Paint(c, wood, Edge(y - 400));
    }
    // A desk.
    c = Paint(c, {0.7f, 0.5f, 0.3f, 1}, Edge(Box(x, y, 180, 380, 470, 400)));
    c = Paint(c, {0.3f, 0.3f, 0.32f, 1},
              Edge(Box(x, y, 195, 400, 205, 520)) + Edge(Box(x, y, 445, 400, 455, 520)));
    // The easel by the window, with a half-finished cherry tree on its canvas.
    const Rgba easelWood = {0.55f, 0.38f, 0.22f, 1};
    c = Paint(c, easelWood,
              Edge(Capsule(x, y, 800, 200, 740, 520, 5)) + Edge(Capsule(x, y, 800, 200, 870, 520, 5)));
    c = Paint(c, Scale(easelWood, 0.8f), Edge(Capsule(x, y, 800, 230, 810, 500, 4)));
    const float canvas = Box(x, y, 720, 215, 880, 345);
    if (canvas > -2) {
        Rgba paint = Mix(Rgba{0.82f, 0.9f, 0.97f, 1}, Rgba{0.96f, 0.95f, 0.9f, 1}, (y - 215) / 130);
        paint = Paint(paint, {0.45f, 0.32f, 0.28f, 1},
                      Edge(4 - std::abs(x - 800 - 0.15f * (y - 330))) * Edge(y - 270));
        paint = Paint(
            paint, {0.95f, 0.7f, 0.8f, 1},
            Clamp01((0.55f - std::hypot((x - 800) / 60, (y - 262) / 38) + 0.3f * ValueNoise(x / 8, y / 8)) *
                    3));
        c = Paint(c, {0.9f, 0.88f, 0.84f, 1}, Edge(canvas + 2));
        c = Paint(c, paint, Edge(canvas));
    }
    c = Paint(c, Scale(easelWood, 0.9f), Edge(Box(x, y, 712, 343, 888, 352)));
    return c;
}

// Evening hills: a warm sky, the sun low behind three rows of hills, soft clouds.
Rgba Hills(float x, float y) {
    const float t = y / 540;
    Rgba c = Mix(Rgba{0.28f, 0.36f, 0.66f, 1}, Rgba{0.98f, 0.66f, 0.42f, 1}, Clamp01(t * 1.4f));
    const float sun = std::hypot(x - 640, y - 330);
    c = Paint(c, {1.0f, 0.93f, 0.7f, 1}, Edge(46 - sun));
    c = Paint(c, {1.0f, 0.85f, 0.6f, 1}, 0.35f * Clamp01(1 - (sun - 46) / 140));
    // Long evening clouds, lit from below by the sun.
    const float band = Clamp01(1 - std::abs(y - 150 - 40 * std::sin(x / 260)) / 90);
    const float cloud = Clamp01((Fbm(x / 150, y / 28) * band - 0.32f) * 4);
    const Rgba cloudColour =
        Mix(Rgba{0.72f, 0.55f, 0.7f, 1}, Rgba{1.0f, 0.8f, 0.62f, 1}, Clamp01((y - 100) / 120));
    c = Paint(c, cloudColour, cloud * 0.85f);
    const Rgba hills[3] = {{0.45f, 0.42f, 0.58f, 1}, {0.3f, 0.38f, 0.45f, 1}, {0.16f, 0.26f, 0.22f, 1}};
    for (int i = 0; i < 3; ++i) {
        const float base = 360 + 60 * float(i);
        const float ridge =
            base - 40 * std::sin(x / (170 - 30 * float(i)) + float(i) * 2) - 18 * std::sin(x / 53 + float(i));
        c = Paint(c, hills[i], Edge(y - ridge));
    }
    // The lone cherry on the farthest ridge, small against the sun.
    c = Paint(c, {0.3f, 0.25f, 0.35f, 1},
              Edge(2.2f - std::abs(x - 262 - 0.05f * (y - 300))) * Edge(y - 298) * Edge(338 - y));
    c = Blossom(c, x, y, 262, 292, 30, 5, 0.9f, -0.4f, 0.8f);
    return c;
}

// The way home at night in the rain: a narrow street between houses and their block walls, a
// street lamp and its pool of light on the wet road, a few lit windows.
Rgba Street(float x, float y) {
    const float vx = 430, vy = 292;
    const float spread = 2.8f;  // the houses' feet run out from the end of the street at this slope
    Rgba c = Mix(Rgba{0.05f, 0.06f, 0.1f, 1}, Rgba{0.15f, 0.16f, 0.24f, 1}, Clamp01(y / vy));
    c = Mix(c, Rgba{0.3f, 0.26f, 0.3f, 1},
            0.25f * Clamp01(1 - std::abs(y - vy + 30) / 90));  // the town's glow
    // Houses along both sides, far to near: each a facade with a roof, a lit window or two, and
    // a block wall in front.
    for (int i = 7; i >= 0; --i) {
        const float zNear = 0.8f + 0.6f * float(i), zFar = zNear + 0.6f;
        for (int side = -1; side <= 1; side += 2) {
            const float xNear = vx + float(side) * 420 / zNear, xFar = vx + float(side) * 420 / zFar;
            const float left = std::min(xNear, xFar), right = std::max(xNear, xFar);
            if (x < left - 30 || x > right + 30) continue;
            const float t = (x - xFar) / (xNear - xFar);  // 0 at the far end of the facade
            const float z = Mix(zFar, zNear, t);
            const float bottom = vy + 150 / z, top = bottom - (190 + 50 * Hash(i, side + 3)) / z;
            const float facade = std::min({x - left, right - x, y - top, bottom - y});
            Rgba wall = Mix(Rgba{0.09f, 0.09f, 0.13f, 1}, Rgba{0.14f, 0.13f, 0.17f, 1}, Hash(i, side + 5));
            const float wy = (y - top) / (bottom - top);
            if (Hash(i * 7 + side, 1) > 0.35f && std::abs(t - 0.3f - 0.4f * Hash(i, 9)) < 0.14f &&
                wy > 0.3f && wy < 0.55f)
                wall = Mix(Rgba{0.98f, 0.76f, 0.42f, 1}, Rgba{0.82f, 0.56f, 0.3f, 1}, (wy - 0.3f) / 0.25f);
            c = Paint(c, wall, Edge(facade));
            const float eaves = top - 10 / z;
            c = Paint(c, {0.06f, 0.06f, 0.09f, 1},
                      Edge(std::min({x - left + 8, right + 8 - x, y - (eaves - 22 / z), eaves + 6 / z - y})));
            const float block = std::min({x - left, right - x, y - (bottom - 55 / z), bottom - y});
            Rgba blocks =
                Mix(Rgba{0.2f, 0.2f, 0.24f, 1}, Rgba{0.16f, 0.16f, 0.2f, 1}, ValueNoise(x / 4, y / 4));
            blocks = Paint(blocks, {0.1f, 0.1f, 0.13f, 1},
                           Edge(0.8f - std::abs(Fract((y - bottom) * z / 14) - 0.5f) * 14 * z));
            c = Paint(c, blocks, Edge(block));
        }
    }
    // The wet road between the walls: puddles, and the lamp drawn out into a streak of light.
    const float road = spread * (y - vy) - std::abs(x - vx);
    if (road > -1) {
        const float d = Clamp01((y - vy) / (540 - vy));
        Rgba asphalt = Mix(Rgba{0.12f, 0.13f, 0.18f, 1}, Rgba{0.07f, 0.08f, 0.11f, 1}, d);
        const float puddle = Clamp01((Fbm(x / 90, y / 14) - 0.55f) * 5);
        asphalt = Mix(asphalt, Rgba{0.17f, 0.19f, 0.27f, 1}, puddle * 0.7f);
        const float streak = std::exp(-std::pow((x - 655) / (10 + 32 * d), 2.0f)) * Clamp01(d * 1.6f);
        asphalt = Mix(asphalt, Rgba{1.0f, 0.86f, 0.56f, 1},
                      streak * (0.3f + 0.45f * puddle) * (0.7f + 0.3f * ValueNoise(x / 3, y / 1.5f)));
        for (int w = 0; w < 4; ++w) {
            const float wx = vx + (w < 2 ? -1.0f : 1.0f) * (90 + 60 * float(w % 2)) * (0.4f + d);
            asphalt = Mix(asphalt, Rgba{0.95f, 0.7f, 0.4f, 1},
                          0.25f * puddle * std::exp(-std::pow((x - wx) / (3 + 6 * d), 2.0f)));
        }
        c = Paint(c, asphalt, Edge(road));
    }
    // The street lamp: its post, its head and its pool of light.
    c = Paint(c, {0.18f, 0.18f, 0.2f, 1}, Edge(4 - std::abs(x - 700)) * Edge(y - 140) * Edge(470 - y));
    c = Paint(c, {0.18f, 0.18f, 0.2f, 1}, Edge(Capsule(x, y, 700, 142, 668, 150, 3.5f)));
    c = Paint(c, {1.0f, 0.95f, 0.8f, 1}, Edge(Ellipse(x, y, 660, 156, 12, 5)));
    const float glow = std::hypot(x - 660, y - 160);
    c = Mix(c, Rgba{1.0f, 0.86f, 0.6f, 1}, 0.55f * std::exp(-glow / 60));
    const float cone = Clamp01(1 - std::abs(x - 660) / (20 + 0.45f * (y - 156))) * Clamp01((y - 156) / 40);
    c = Mix(c, Rgba{1.0f, 0.88f, 0.65f, 1}, 0.14f * cone);
    c = Mix(c, Rgba{1.0f, 0.85f, 0.6f, 1}, 0.2f * Clamp01(1 - std::hypot((x - 660) / 170, (y - 470) / 40)));
    // A utility pole and its wires on the left.
    c = Paint(c, {0.07f, 0.07f, 0.09f, 1}, Edge(7 - std::abs(x - 130)) * Edge(y - 40));
    c = Paint(c, {0.07f, 0.07f, 0.09f, 1}, Edge(Box(x, y, 95, 70, 165, 78)));
    for (int w = 0; w < 3; ++w) {
        const float wireY = 44 + 12 * float(w) + 0.00012f * (x - 550) * (x - 550);
        c = Paint(c, {0.1f, 0.1f, 0.12f, 1}, Edge(1 - std::abs(y - wireY)) * Edge(x - 130));
    }
    // A fine haze of rain, brighter in the lamp's light.
    c = Mix(c, Rgba{0.6f, 0.65f, 0.78f, 1}, 0.05f + 0.1f * cone);
    return c;
}

// The event picture: night, the lone cherry in bloom under the moon, petals in the air.
Rgba Night(float x, float y) {
    const float treeX = 230;  // left of the middle: the text of the scene goes on the right
    Rgba c = Mix(Rgba{0.05f, 0.06f, 0.18f, 1}, Rgba{0.2f, 0.16f, 0.35f, 1}, y / 540);
    if (Hash(int(x), int(y)) > 0.9993f) c = {1, 1, 0.9f, 1};
    const float moon = std::hypot(x - 760, y - 110);
    c = Paint(c, {0.98f, 0.96f, 0.85f, 1}, Edge(48 - moon));
    c = Paint(c, {0.7f, 0.7f, 0.9f, 1}, 0.25f * Clamp01(1 - (moon - 48) / 120));
    c = Paint(c, {0.08f, 0.1f, 0.12f, 1}, Edge(y - (470 + 10 * std::sin(x / 80))));
    // Trunk and branches, reaching up into the crown.
    const float trunk =
        24 - std::abs(x - treeX - 0.08f * (y - 500) - 6 * std::sin(y / 60)) + 0.09f * std::max(0.0f, y - 380);
    const Rgba bark = {0.16f, 0.1f, 0.12f, 1};
    c = Paint(c, bark, Edge(trunk) * Edge(y - 250));
    for (int i = 0; i < 6; ++i) {
        const float angle = -2.75f + 0.42f * float(i);
        const float length = 170 + 60 * Hash(i, 7);
        const float ex = treeX + length * std::cos(angle), ey = 290 + length * 0.7f * std::sin(angle);
        c = Paint(c, bark, Edge(Strand(x, y, treeX, 300, ex, ey, 11, 2, 24 * (Hash(i, 8) - 0.5f))));
    }
    // Blossom crown: clumps of florets, darker underneath, lit by the moon on the right, and a
    // faint glow around them.
    const float crownReach = std::hypot((x - treeX - 10) / 280, (y - 200) / 190);
    c = Mix(c, Rgba{0.9f, 0.7f, 0.85f, 1}, 0.18f * Clamp01(1.25f - crownReach));
    if (crownReach < 1.25f) {
        for (int i = 0; i < 18; ++i) {
            const float angle = 2 * kPi * Hash(i, 3), reach = std::sqrt(Hash(i, 4));
            const float cx = treeX + 10 + 195 * reach * std::cos(angle),
                        cy = 205 + 115 * reach * std::sin(angle);
            const float shade = 0.72f + 0.28f * Clamp01(0.5f + (x - treeX - 10) / 500 - (cy - 205) / 300);
            c = Blossom(c, x, y, cx, cy, 62 + 26 * Hash(i, 5), i * 13 + 3, 0.7f, -0.7f, shade,
                        {0.86f, 0.8f, 1.0f, 1});
        }
    }
    // Petals.
    for (int i = 0; i < 40; ++i) {
        const float px = 80 + 870 * Hash(i, 1), py = 60 + 460 * Hash(i, 2);
        c = Paint(c, {1.0f, 0.8f, 0.88f, 1}, Edge(Ellipse(x, y, px, py, 4, 2.5f)));
    }
    return c;
}

// The sketch left on the desk: a page of a spiral-bound sketchbook with the lone cherry in
// pencil, a girl laughing under it, a wash of pink over the blossom, and a real petal that has
// fallen on the paper.
Rgba Sketch(float x, float y) {
    // The desk around the page.
    Rgba c = Mix(Rgba{0.5f, 0.36f, 0.24f, 1}, Rgba{0.42f, 0.3f, 0.2f, 1}, ValueNoise(x / 200, y / 8));
    const float page = Box(x, y, 110, 40, 850, 515);
    c = Mix(c, Scale(c, 0.6f), Clamp01((page + 14) / 14) * (1 - Edge(page)));  // its shadow
    if (page < -1) return c;
    const float grain = ValueNoise(x / 1.5f, y / 1.5f);
    Rgba paper =
        Mix(Rgba{0.97f, 0.95f, 0.89f, 1}, Rgba{0.92f, 0.9f, 0.84f, 1}, 0.35f * grain + 0.2f * y / 540);
    // Pencil: darker where the paper's tooth catches the graphite.
    const Rgba graphite = {0.3f, 0.3f, 0.34f, 1};
    auto pencil = [&](Rgba under, float inside, float strength) {
        return Paint(under, graphite, Edge(inside) * strength * (0.55f + 0.45f * grain));
    };
    // The wash of colour goes on first, softly, as watercolour does.
    const float hill = 392 + 10 * std::sin(x / 70) - 0.04f * (x - 470);
    const float crown = std::hypot((x - 470) / 230, (y - 185) / 120);
    const float wash = Clamp01((1.05f - crown + 0.25f * (Fbm(x / 40, y / 40) - 0.5f)) * 4);
    paper = Mix(paper, Rgba{0.97f, 0.78f, 0.84f, 1}, 0.5f * wash);
    paper = Mix(paper, Rgba{0.8f, 0.88f, 0.76f, 1},
                0.4f * Clamp01((y - hill) / 10) *
                    Clamp01((hill + 90 - y) / 60 + 0.3f * (Fbm(x / 30, y / 30) - 0.5f)));
    // The hill, drawn twice as a quick hand does.
    paper = pencil(paper, 1.1f - std::abs(y - hill), 0.9f);
    paper = pencil(paper, 0.8f - std::abs(y - hill - 3 - 2 * std::sin(x / 23)),
                   0.35f * Edge(std::abs(x - 470) - 60));
    // The trunk, wide at its foot, and the branches bowing out of it.
    for (int side = -1; side <= 1; side += 2) {
        const float edgeX = 470 + float(side) * (13 + 0.09f * std::max(0.0f, y - 330)) + 3 * std::sin(y / 17);
        paper = pencil(paper, 1.0f - std::abs(x - edgeX), 0.85f * Edge(y - 250) * Edge(hill - y));
    }
    for (int i = 0; i < 6; ++i) {
        const float angle = -2.75f + 0.5f * float(i) + 0.15f * Hash(i, 70);
        const float ex = 470 + (150 + 40 * Hash(i, 71)) * std::cos(angle), ey = 262 + 105 * std::sin(angle);
        const float branch = Strand(x, y, 470, 268, ex, ey, 6, 1, 14 * (Hash(i, 72) - 0.5f));
        paper = pencil(paper, 1.0f - std::abs(branch), 0.75f);
    }
    // The crown: a loose outline of overlapping lobes, gone over twice, and hatching inside.
    float lobes = -1e9f;
    for (int i = 0; i < 11; ++i) {
        const float angle = 2 * kPi * float(i) / 11 + 0.3f * Hash(i, 80);
        const float lx = 470 + 180 * std::cos(angle), ly = 185 + 88 * std::sin(angle);
        lobes = std::max(lobes, Ellipse(x, y, lx, ly, 62 + 14 * Hash(i, 81), 48 + 10 * Hash(i, 82)));
    }
    lobes = std::max(lobes, Ellipse(x, y, 470, 185, 185, 95));
    paper = pencil(paper, 1.1f - std::abs(lobes), 0.85f);
    paper = pencil(paper, 0.8f - std::abs(lobes + 3 + 2 * std::sin(x / 19 + y / 23)), 0.35f);
    if (lobes > 0) {
        const float hatch = Fract((x + y) / 8);
        paper = Paint(paper, graphite,
                      Edge(1 - std::abs(hatch - 0.5f) * 8) * 0.22f * Clamp01((y - 150) / 110) * grain);
    }
    // The girl under the tree, laughing: long hair, the sailor collar, a skirt.
    const float gx = 560, gy = 318;
    paper = pencil(paper, 1.1f - std::abs(Ellipse(x, y, gx, gy, 14, 16)), 0.9f);
    for (float side : {-1.0f, 1.0f}) {
        paper = pencil(
            paper,
            1.0f - std::abs(Strand(x, y, gx + side * 10, gy - 12, gx + side * 20, gy + 40, 0, 0, side * 5)),
            0.8f);
        paper =
            pencil(paper, 1.0f - std::abs(Capsule(x, y, gx + side * 4, gy + 18, gx + side * 16, gy + 60, 0)),
                   0.8f);  // body
        paper =
            pencil(paper, 1.0f - std::abs(Capsule(x, y, gx + side * 16, gy + 60, gx + side * 24, gy + 82, 0)),
                   0.8f);  // skirt
        paper =
            pencil(paper, 1.0f - std::abs(Capsule(x, y, gx + side * 6, gy + 82, gx + side * 6, hill - 2, 0)),
                   0.8f);  // legs
        paper =
            pencil(paper, 1.0f - std::abs(Capsule(x, y, gx + side * 14, gy + 26, gx + side * 30, gy + 48, 0)),
                   0.7f);  // arms
        paper = pencil(paper, 1.0f - std::abs(Capsule(x, y, gx + side * 6, gy + 20, gx, gy + 32, 0)),
                       0.7f);                                                                      // collar
        paper = pencil(paper, 0.9f - std::abs(Ellipse(x, y, gx + side * 5, gy - 2, 2, 2)), 0.9f);  // eyes
    }
    paper = pencil(paper, 1.0f - std::abs(Capsule(x, y, gx - 24, gy + 82, gx + 24, gy + 82, 0)), 0.8f);
    const float smile = (x - gx) / 6;
    paper = pencil(paper, 0.9f - std::abs(y - gy - 5 - 3 * (1 - smile * smile)),
                   0.8f * Edge(6 - std::abs(x - gx)));
    // Petals drawn falling, each touched with pink.
    for (int i = 0; i < 11; ++i) {
        const float px = 300 + 420 * Hash(i, 61), py = 250 + 160 * Hash(i, 62);
        const float petal = Ellipse(x, y, px, py, 5, 3);
        paper = Mix(paper, Rgba{0.97f, 0.7f, 0.8f, 1}, 0.6f * Edge(petal));
        paper = pencil(paper, 1.0f - std::abs(petal) * 1.5f, 0.7f);
    }
    c = Paint(c, paper, Edge(page));
    // The spiral binding along the top.
    for (int i = 0; i < 24; ++i) {
        const float rx = 140 + 29.5f * float(i);
        c = Paint(c, {0.35f, 0.3f, 0.25f, 1}, Edge(Ellipse(x, y, rx, 52, 4, 4)));
        c = Paint(c, {0.75f, 0.76f, 0.8f, 1},
                  Edge(2 - std::abs(Ellipse(x, y, rx, 44, 6, 11))) * Edge(48 - y));
    }
    // A real petal on the paper, with its shadow.
    const float pu = (x - 690) * 0.8f + (y - 440) * 0.6f, pv = -(x - 690) * 0.6f + (y - 440) * 0.8f;
    c = Paint(c, {0, 0, 0, 0.18f}, Edge(Ellipse(pu - 3, pv + 2, 0, 0, 13, 8)));
    c = Paint(c, Mix(Rgba{0.98f, 0.78f, 0.85f, 1}, Rgba{1, 0.92f, 0.95f, 1}, Clamp01(0.5f - pv / 16)),
              Edge(std::min(Ellipse(pu, pv, 0, 0, 13, 8), std::hypot(pu - 13, pv) - 3.5f)));
    return c;
}

// ---- Characters, 360 x 540 --------------------------------------------------------------
// The face parts sit in fixed places so that every expression fits every body; the layer's
// anchor is the middle of the bottom edge.

constexpr int kCharWidth = 360, kCharHeight = 540;
constexpr float kFaceX = 180, kFaceY = 165;
const Rgba kSkin = {1.0f, 0.9f, 0.83f, 1};
const Rgba kSkinShade = {0.96f, 0.78f, 0.72f, 1};

struct Look {
    Rgba hair, iris;
    Rgba top;       // what covers the body: the uniform, or a cardigan over it
    bool longHair;  // long and straight to the chest; otherwise a short bob with a clip
    bool cardigan;
    float eyeTilt;  // how far the outer corners of the eyes lift: round eyes 0, sharp ones 5
    float height;   // pixels she stands taller than the canvas's own proportions
};

enum Expression { SMILE, ANGRY, SAD, SURPRISED };
const char* const kExpressionNames[] = {"smile", "angry", "sad", "surprised"};

const Rgba kNavy = {0.2f, 0.24f, 0.42f, 1};
const Rgba kScarf = {0.82f, 0.22f, 0.3f, 1};
const Rgba kBlouse = {0.97f, 0.97f, 0.98f, 1};

// The face: a round cranium and a softly pointed chin.
float Face(float x, float y) {
    const float t = Clamp01((y - kFaceY) / 85);
    const float squeeze = 1 + 0.55f * t * t;
    return Ellipse(kFaceX + (x - kFaceX) * squeeze, y, kFaceX, kFaceY, 74, 86);
}

// The fringe: strands that come down to points over the forehead, longer at the sides.
float Fringe(const Look& look, float x, float y) {
    const float dx = x - kFaceX;
    const float strand = Fract(dx / (look.longHair ? 21.0f : 25.0f) + 0.5f);
    const float tip = 1 - std::abs(2 * strand - 1);
    const float reach = 120 + 40 * std::pow(tip, 1.6f) + 0.004f * dx * dx;
    return std::min(Ellipse(x, y, kFaceX, kFaceY - 20, 86, 84), reach - y);
}

// The hair that frames the face and, for a long cut, falls over the shoulders in front.
float SideLocks(const Look& look, float x, float y) {
    float d = -1e9f;
    for (float side : {-1.0f, 1.0f}) {
        if (look.longHair) {
            d = std::max(d, Strand(x, y, kFaceX + side * 66, 130, kFaceX + side * 80, 262, 17, 2, side * 6));
            d = std::max(d,
                         Strand(x, y, kFaceX + side * 80, 150, kFaceX + side * 100, 412, 19, 2, side * 10));
            d = std::max(d, Strand(x, y, kFaceX + side * 90, 180, kFaceX + side * 118, 380, 12, 1, side * 4));
        } else {
            d = std::max(d, Strand(x, y, kFaceX + side * 66, 128, kFaceX + side * 70, 250, 18, 2, -side * 8));
            d = std::max(d, Strand(x, y, kFaceX + side * 80, 140, kFaceX + side * 92, 240, 14, 2, side * 3));
        }
    }
    return d;
}

// The hair behind the head: long and straight to the chest, or a bob that flares at its ends;
// both end in points.
float BackHair(const Look& look, float x, float y) {
    const float dx = x - kFaceX;
    const float cranium = Ellipse(x, y, kFaceX, kFaceY - 18, 94, 92);
    const float tips = 1 - std::abs(2 * Fract(dx / 19 + 0.5f) - 1);
    if (look.longHair) {
        const float width = 92 + 0.16f * std::max(0.0f, y - 170);
        const float ends = 430 + 22 * tips - 0.0015f * dx * dx;
        return std::max(cranium, std::min({width - std::abs(dx), ends - y, y - kFaceY}));
    }
    const float width = 92 + 4 * SmoothStep(165, 200, y) + 18 * SmoothStep(200, 262, y);
    const float ends = 258 + 16 * tips - 0.003f * dx * dx;
    return std::max(cranium, std::min({width - std::abs(dx), ends - y, y - kFaceY}));
}

// The body below the neck: shoulders sloping into the arms, the sailor collar with its stripe,
// the blouse in the collar's V and the scarf tied at the chest.
Rgba Torso(const Look& look, Rgba c, float x, float y) {
    const float dx = std::abs(x - kFaceX);
    const float shoulders = y - (266 + 0.0026f * dx * dx);
    const float outline = SoftMin(shoulders, 150 + 0.09f * std::max(0.0f, y - 300) - dx, 40);
    if (outline < -2) return c;
    const Rgba top = look.top;
    c = Outlined(c, top, outline, 1.4f);
    // The arms at the sides, a little darker, with the seam between them and the body.
    const float arm = dx - (112 + 0.05f * std::max(0.0f, y - 300));
    c = Paint(c, Scale(top, 0.86f), Edge(arm) * Edge(outline) * SmoothStep(300, 350, y));
    c = Paint(c, Scale(top, 0.6f), Edge(1.2f - std::abs(arm)) * SmoothStep(330, 370, y) * Edge(outline));
    if (look.cardigan) {
        // The cardigan's opening and its buttons.
        c = Paint(c, Scale(top, 0.7f), Edge(1.1f - std::abs(x - kFaceX - 2)) * Edge(y - 392));
        for (float by : {425.0f, 470.0f, 515.0f}) {
            c = Paint(c, {0.45f, 0.35f, 0.28f, 1}, Edge(Ellipse(x, y, kFaceX + 9, by, 4.5f, 4.5f)));
        }
        c = Paint(c, Scale(top, 0.92f), Edge(Fract(y / 7) * 7 - 5.5f) * 0.3f * Edge(outline));  // the knit
    }
    // The collar's V: the outer edge from the shoulder to the point, the opening round the neck.
    const float outerY = 392 - 92 * std::min(dx / 110, 1.2f);
    const float inV = dx < 26 * (376 - y) / 114;
    const float collar = std::min({outerY - y, outline, 120 - dx});
    if (collar > -2) {
        c = Outlined(c, kNavy, collar, 1.2f);
        c = Paint(c, {0.95f, 0.95f, 0.97f, 1}, Edge(2.2f - std::abs(outerY - y - 11)) * Edge(collar));
        c = Paint(c, {0.95f, 0.95f, 0.97f, 1}, Edge(1.2f - std::abs(outerY - y - 17)) * Edge(collar));
    }
    if (inV && y > 250 && y < 376) c = Paint(c, kBlouse, 1);
    // The scarf: a knot at the point of the V and two tails.
    const float knot = Ellipse(x, y, kFaceX, 386, 17, 12);
    const float tails =
        std::max(Capsule(x, y, kFaceX - 5, 390, kFaceX - 16, 452, 9 - 0.08f * std::max(0.0f, y - 392)),
                 Capsule(x, y, kFaceX + 5, 390, kFaceX + 14, 446, 9 - 0.08f * std::max(0.0f, y - 392)));
    c = Outlined(c, Scale(kScarf, 0.9f), tails, 1.2f);
    c = Outlined(c, kScarf, knot, 1.2f);
    c = Paint(c, Lift(kScarf, 0.35f), Edge(Ellipse(x, y, kFaceX - 5, 382, 6, 3)));
    return c;
}

Rgba Body(const Look& look, float x, float y) {
    Rgba c;
    const Rgba hair = look.hair, shade = Scale(look.hair, 0.72f);
    const float back = BackHair(look, x, y);
    c = Outlined(c, shade, back, 1.4f);
    c = Paint(c, Scale(shade, 0.8f),
              Edge(back) *
                  Edge(1 - std::abs(Fract((x - kFaceX) / 13 + 0.3f * std::sin(y / 40)) - 0.5f) * 26) * 0.5f);
    c = Torso(look, c, x, y);
    // The neck, with the chin's shadow on it.
    const float neck = Box(x, y, kFaceX - 21, kFaceY + 50, kFaceX + 21, 272 + 0.0026f * 0);
    c = Outlined(c, kSkin, std::min(neck, 274 - y + 0.1f * std::abs(x - kFaceX)), 1.2f);
    c = Paint(c, kSkinShade, Edge(neck) * SmoothStep(262, 240, y));
    // The face, a little shaded under the fringe.
    const float face = Face(x, y);
    c = Outlined(c, kSkin, face, 1.3f);
    c = Paint(c, kSkinShade, Edge(face) * 0.6f * SmoothStep(150, 125, y));
    c = Paint(c, Scale(kSkinShade, 0.97f),
              Edge(face) * 0.5f * Edge(1.5f - std::abs(x - kFaceX - 3)) * Edge(y - 196) * Edge(204 - y));
    // Hair in front: the locks, the fringe and the light on them.
    const float locks = SideLocks(look, x, y);
    c = Outlined(c, hair, locks, 1.3f);
    c = Paint(c, Scale(hair, 0.8f),
              Edge(locks) * Edge(1 - std::abs(Fract((x - kFaceX) / 9) - 0.5f) * 18) * 0.45f);
    const float fringe = Fringe(look, x, y);
    c = Outlined(c, hair, fringe, 1.3f);
    const float strand = Fract((x - kFaceX) / (look.longHair ? 21.0f : 25.0f) + 0.5f);
    c = Paint(c, Scale(hair, 0.82f), Edge(fringe) * Edge(1.2f - std::abs(strand - 0.5f) * 30) * 0.6f);
    const float ring = std::abs(Ellipse(x, y, kFaceX, kFaceY - 20, 76, 74) - 10);
    c = Paint(c, Lift(hair, 0.35f),
              Edge(fringe) * Clamp01(1 - ring / 5) * Edge(0.28f - std::abs(strand - 0.5f)) * 0.55f);
    if (!look.longHair) {
        // Her red clip, two bars across the hair above the right temple.
        for (float k : {-1.0f, 1.0f})
            c = Outlined(c, kScarf, Capsule(x, y, 236, 108 + 6 * k, 258, 100 + 6 * k, 3.2f), 1.2f);
    }
    return c;
}

// Brows and cheeks of an expression, over the face and the fringe.
Rgba Base(Expression e, float x, float y) {
    Rgba c;
    if (std::abs(y - kFaceY) > 75 || std::abs(x - kFaceX) > 75) return c;
    const Rgba brow = {0.3f, 0.18f, 0.14f, 1};
    for (float side : {-1.0f, 1.0f}) {
        const float bx = kFaceX + side * 33, by = kFaceY - 27 - (e == SURPRISED ? 7 : 0);
        // inner: positive towards the middle of the face.
        const float inner = -side * (x - bx) / 14;
        float slope = 0;
        if (e == ANGRY) slope = 7;
        if (e == SAD) slope = -7;
        const float arch = e == SURPRISED ? 4.0f : 2.5f;
        const float line = by + slope * inner + arch * (inner * inner - 1) * 0.5f;
        c = Outlined(c, brow, std::min(2.4f - std::abs(y - line) + 0.7f * inner, 15 - std::abs(x - bx)),
                     0.8f);
        // Cheeks.
        const float blush = e == SAD ? 0.18f : e == ANGRY ? 0.42f : 0.32f;
        c = Paint(c, {1.0f, 0.5f, 0.55f, 1},
                  blush * Clamp01(1 - std::hypot((x - kFaceX - side * 44) / 17, (y - kFaceY - 26) / 8)));
        for (int i = 0; i < 3 && e != SAD; ++i) {
            const float hx = kFaceX + side * (36 + 6 * float(i));
            c = Paint(c, {0.95f, 0.45f, 0.5f, 0.5f},
                      Edge(1 - std::abs(Capsule(x, y, hx, kFaceY + 23, hx - 3, kFaceY + 29, 0))));
        }
    }
    return c;
}

// The eyes of an expression in one of three states: 0 open, 1 half-closed, 2 closed. The
// fringe stays in front of them.
Rgba Eyes(const Look& look, Expression e, int state, float x, float y) {
    Rgba c;
    if (std::abs(y - kFaceY) > 40 || std::abs(x - kFaceX) > 70) return c;
    const Rgba lash = {0.18f, 0.1f, 0.1f, 1};
    for (float side : {-1.0f, 1.0f}) {
        const float ex = kFaceX + side * 33, ey = kFaceY + 8;
        const float u = (x - ex) / 17;  // -1 … 1 across the eye
        const float outer = side * u;   // 1 at the outer corner
        if (std::abs(u) > 1.35f) continue;
        if (state == 2) {
            // Closed: a lash line curving down, its outer end flicked.
            const float line = ey + 2 + 5 * (1 - u * u) - 0.5f * look.eyeTilt * outer;
            c = Paint(c, lash, Edge(2.0f - std::abs(y - line)) * Edge(1.1f - std::abs(u)));
            continue;
        }
        float top = ey - 17 + 6 * u * u - look.eyeTilt * outer + 0.35f * look.eyeTilt;
        if (e == ANGRY) top += 4 + 4 * (1 - outer) * 0.5f;
        if (e == SAD) top += 2 + 4 * (1 + outer) * 0.5f;
        if (e == SURPRISED) top -= 3;
        if (state == 1) top = std::max(top, ey - 3 + 2 * u * u);
        const float bottom = ey + 14 - 4 * u * u - (e == SURPRISED ? -2 : 0);
        const float opening = std::min({y - top, bottom - y, (1 - std::abs(u)) * 17});
        if (opening > -3) {
            c = Paint(c, {1, 1, 1, 1}, Edge(opening));
            const float irisR = e == SURPRISED ? 9.5f : 11.5f;
            const float iy = ey + 3 + (e == SAD ? 2 : 0);
            const float iris = std::min(Ellipse(x, y, ex + side * 1.0f, iy, irisR, irisR * 1.25f), opening);
            const float shade = Clamp01((y - (iy - irisR * 1.2f)) / (irisR * 2.4f));
            const Rgba irisColour = Mix(Scale(look.iris, 0.45f), Lift(look.iris, 0.3f), shade);
            c = Paint(c, Scale(look.iris, 0.5f), Edge(iris + 1.2f));
            c = Paint(c, irisColour, Edge(iris));
            c = Paint(c, {0.06f, 0.04f, 0.08f, 1},
                      Edge(std::min(Ellipse(x, y, ex + side * 1.0f, iy + 1, irisR * 0.42f, irisR * 0.58f),
                                    opening)));
            c = Paint(c, {0.08f, 0.05f, 0.1f, 0.55f},
                      Edge(opening) * Edge(y - top) * SmoothStep(top + 6, top, y));  // the lid's shadow
            c = Paint(c, {1, 1, 1, 1}, Edge(std::min(Ellipse(x, y, ex - 4, iy - 5, 3.6f, 3.6f), opening)));
            c = Paint(c, {1, 1, 1, 0.85f},
                      Edge(std::min(Ellipse(x, y, ex + 4, iy + 7, 1.8f, 1.8f), opening)));
        }
        // The upper lash line, heavier at the outer corner, with a little wing; a fine lower one.
        const float weight = 1.7f + 1.4f * Clamp01(outer + 0.3f);
        c = Paint(c, lash,
                  Edge(weight - std::abs(y - top + 0.5f)) * Edge(1.12f - std::abs(u) + 0.12f * outer));
        c = Paint(
            c, Scale(lash, 1.6f),
            Edge(0.9f - std::abs(y - bottom - 1)) * Edge(outer + 0.1f) * Edge(0.95f - std::abs(u)) * 0.8f);
    }
    c.a *= 1 - Edge(Fringe(look, x, y));
    return c;
}

// The mouth of an expression at a lip-sync level: 0 closed, 1 half open, 2 open.
Rgba Mouth(Expression e, int level, float x, float y) {
    Rgba c;
    const float mx = kFaceX, my = kFaceY + 58;
    if (std::abs(x - mx) > 20 || std::abs(y - my) > 20) return c;
    const Rgba line = {0.5f, 0.22f, 0.22f, 1};
    if (level == 0) {
        if (e == SURPRISED)
            return Outlined(c, {0.6f, 0.25f, 0.28f, 1}, Ellipse(x, y, mx, my, 3.5f, 4.5f), 1.0f);
        const float curve = e == SMILE ? -0.04f : e == ANGRY ? 0.03f : 0.04f;
        const float width = e == SMILE ? 11.0f : 7.0f;
        c = Paint(c, line,
                  Edge(1.3f - std::abs(y - my - curve * (x - mx) * (x - mx) - (e == SMILE ? 2 : 0))) *
                      Edge(width - std::abs(x - mx)));
        return c;
    }
    float rx = 7, ry = level == 1 ? 3.5f : 7.0f;
    if (e == SURPRISED) rx = level == 1 ? 5.0f : 6.5f, ry = level == 1 ? 6.0f : 9.0f;
    if (e == SMILE) rx += 1.5f;
    // A smiling mouth is flat on top and round below; the others round all over.
    const float top = e == SMILE ? y - (my - ry * 0.4f) : 1e9f;
    const float inside = std::min(Ellipse(x, y, mx, my, rx, ry), top);
    c = Outlined(c, {0.55f, 0.18f, 0.22f, 1}, inside, 1.0f);
    c = Paint(c, {0.95f, 0.55f, 0.58f, 1},
              Edge(std::min(inside, Ellipse(x, y, mx, my + ry * 0.6f, rx * 0.65f, ry * 0.45f))));
    if (level == 2 && e != SURPRISED)
        c = Paint(c, {1, 1, 1, 1}, Edge(std::min(inside, (my - ry * 0.4f + 2.5f) - y)));
    return c;
}

// ---- Event pictures of the promise ---------------------------------------------------------

// The view from the hill at dusk, larger than the screen (1440 x 810) so that the gallery pans
// it: the sun going down behind the far mountains, the town along the river in the valley, the
// school on the far slope with the pink line of 桜坂 climbing to it, and the lone cherry's
// boughs over the grass at the near left.
constexpr int kTownWidth = 1440, kTownHeight = 810;
Rgba Town(float x, float y) {
    const float t = y / kTownHeight;
    Rgba c = Mix(Rgba{0.26f, 0.3f, 0.6f, 1}, Rgba{0.99f, 0.68f, 0.45f, 1}, Clamp01(t * 2.1f));
    c = Mix(c, Rgba{1.0f, 0.82f, 0.56f, 1}, Clamp01((t - 0.32f) * 4));
    if (Hash(int(x), int(y)) > 0.9995f && y < 180) c = Lift(c, 0.7f);  // the first stars
    const float sunX = 1030, sunY = 300;
    const float sun = std::hypot(x - sunX, y - sunY);
    c = Paint(c, {1.0f, 0.95f, 0.75f, 1}, Edge(40 - sun));
    c = Paint(c, {1.0f, 0.86f, 0.62f, 1}, 0.4f * Clamp01(1 - (sun - 40) / 220));
    const float band = Clamp01(1 - std::abs(y - 170 - 30 * std::sin(x / 300)) / 110);
    const float cloud = Clamp01((Fbm(x / 190, y / 30) * band - 0.3f) * 4);
    c = Paint(c, Mix(Rgba{0.7f, 0.52f, 0.7f, 1}, Rgba{1.0f, 0.78f, 0.6f, 1}, Clamp01((y - 110) / 140)),
              cloud * 0.8f);
    // Far mountains, bluer the farther they are.
    const Rgba ranges[2] = {{0.56f, 0.5f, 0.68f, 1}, {0.42f, 0.42f, 0.58f, 1}};
    for (int i = 0; i < 2; ++i) {
        const float ridge = 300 + 28 * float(i) - 45 * std::sin(x / (210 - 40 * float(i)) + 1.5f * float(i)) -
                            20 * Fbm(x / 90 + float(i) * 7, float(i));
        c = Paint(c, ranges[i], Edge(y - ridge));
    }
    // The valley floor, hazy, and the river that catches the sky.
    const float floorY = 380;
    if (y > floorY - 2) {
        const float d = Clamp01((y - floorY) / 260);
        Rgba ground = Mix(Rgba{0.52f, 0.46f, 0.52f, 1}, Rgba{0.36f, 0.4f, 0.36f, 1}, d);
        ground = Mix(ground, Scale(ground, 0.85f), 0.5f * ValueNoise(x / 12, y / 6));
        c = Paint(c, ground, Edge(y - floorY));
        const float riverX = 700 + 260 * std::sin((y - floorY) / 90) - 0.6f * (y - floorY);
        const float river = 6 + 40 * d - std::abs(x - riverX);
        c = Paint(c, Mix(Rgba{0.98f, 0.8f, 0.62f, 1}, Rgba{0.9f, 0.62f, 0.5f, 1}, d), Edge(river));
    }
    // The far slope with the school at its top and the cherry-lined road climbing to it.
    if (x < 760) {
        const float slope = 300 + 0.0011f * (x - 270) * (x - 270) + 4 * std::sin(x / 23);
        c = Paint(c, Mix(Rgba{0.46f, 0.46f, 0.5f, 1}, Rgba{0.5f, 0.46f, 0.5f, 1}, Clamp01((y - 300) / 80)),
                  Edge(y - slope));
    }
    const float road = 4 - std::abs(y - (400 - 0.16f * (x - 180))) * Edge(x - 200) * Edge(500 - x);
    c = Paint(c, {0.96f, 0.78f, 0.86f, 1},
              Edge(road + 3 * ValueNoise(x / 5, y / 5)) * Edge(x - 200) * Edge(500 - x));
    const float school = Box(x, y, 220, 314, 330, 342);
    c = Paint(c, {0.88f, 0.84f, 0.8f, 1}, Edge(school));
    c = Paint(c, {0.82f, 0.78f, 0.74f, 1}, Edge(Box(x, y, 268, 300, 282, 316)));
    c = Paint(c, {1.0f, 0.88f, 0.6f, 1},
              Edge(school) * Edge(1.6f - std::abs(Fract((x - 220) / 11) - 0.5f) * 11) *
                  Edge(2 - std::abs(y - 328)));
    // The town: rows of roofs that grow towards us, windows lit one by one.
    for (int row = 0; row < 9; ++row) {
        const float rowY = 392 + 26 * float(row) + 2.2f * float(row * row);
        const float size = 5 + 3.2f * float(row);
        if (y < rowY - size * 3 || y > rowY + 2) continue;
        const int cell = int(std::floor(x / (size * 2.4f)));
        for (int k = cell - 1; k <= cell + 1; ++k) {
            const float h = Hash(k, row * 17 + 3);
            if (h < 0.22f) continue;
            const float hx = (float(k) + 0.5f) * size * 2.4f, w = size * (0.8f + 0.4f * h);
            const float top = rowY - size * (1.2f + 1.0f * Hash(k, row + 40));
            const float riverX = 700 + 260 * std::sin((rowY - floorY) / 90) - 0.6f * (rowY - floorY);
            if (std::abs(hx - riverX) < 18 + 5 * float(row)) continue;
            Rgba wall = Mix(Rgba{0.46f, 0.4f, 0.48f, 1}, Rgba{0.3f, 0.28f, 0.34f, 1}, float(row) / 9);
            const float wx = (x - hx) / w, wy = (y - top) / (rowY - top);
            if (Hash(k * 3 + 1, row) > 0.45f && std::abs(wx - 0.1f) < 0.28f && wy > 0.35f && wy < 0.65f)
                wall = {1.0f, 0.82f, 0.5f, 1};
            c = Paint(c, wall, Edge(Box(x, y, hx - w, top, hx + w, rowY)));
            const float roof = std::min(y - (top - size * 0.7f) - 0.6f * std::abs(x - hx), top + 1 - y);
            c = Paint(c, Mix(Rgba{0.34f, 0.3f, 0.42f, 1}, Rgba{0.22f, 0.2f, 0.28f, 1}, float(row) / 9),
                      Edge(std::min(roof, w + size * 0.3f - std::abs(x - hx))));
        }
    }
    // The warm haze of the low sun over everything far away.
    c = Mix(c, Rgba{1.0f, 0.8f, 0.6f, 1}, 0.22f * Clamp01(1 - std::abs(y - 380) / 120));
    // The near hilltop: grass, darker towards us, with a path.
    const float crest = 640 + 30 * std::sin(x / 230) - 0.04f * x;
    if (y > crest - 2) {
        Rgba grass =
            Mix(Rgba{0.36f, 0.42f, 0.26f, 1}, Rgba{0.18f, 0.24f, 0.16f, 1}, Clamp01((y - crest) / 160));
        grass = Mix(grass, Rgba{0.7f, 0.56f, 0.34f, 1}, 0.35f * Clamp01(1 - (y - crest) / 30));  // lit rim
        grass = Mix(grass, Scale(grass, 0.8f), 0.5f * ValueNoise(x / 3, y / 9));
        c = Paint(c, grass, Edge(y - crest));
        for (int i = 0; i < 60; ++i) {
            const float px = kTownWidth * Hash(i, 301), py = crest + 20 + 140 * Hash(i, 302);
            c = Paint(c, {1.0f, 0.86f, 0.9f, 1}, Edge(Ellipse(x, y, px, py, 4, 2.2f)) * Edge(y - crest));
        }
    }
    // The lone cherry, its trunk at the left edge, its boughs reaching over the view.
    const Rgba bark = {0.24f, 0.16f, 0.16f, 1};
    c = Paint(c, bark, Edge(46 - std::abs(x - 60 - 0.1f * (y - 810) - 8 * std::sin(y / 70))) * Edge(y - 160));
    float clumpX[16], clumpY[16];
    for (int i = 0; i < 16; ++i) {
        clumpX[i] = 80 + 900 * Hash(i, 320) * Hash(i, 321) + 60 * float(i % 4);
        clumpY[i] = 30 + 220 * Hash(i, 322) * (1 - 0.5f * Hash(i, 320));
    }
    // A bough to every fourth clump, bowed down under its blossom.
    for (int i = 0; i < 16; i += 3)
        c = Paint(c, bark, Edge(Strand(x, y, 70, 200 + 12 * float(i), clumpX[i], clumpY[i], 15, 3, 40)));
    if (x < 1080 && y < 400) {
        for (int i = 0; i < 16; ++i) {
            c = Blossom(c, x, y, clumpX[i], clumpY[i], 60 + 40 * Hash(i, 323), i * 11 + 7, 0.9f, 0.3f, 0.85f,
                        {1.0f, 0.92f, 0.88f, 1});
        }
    }
    // Petals drifting towards the sun.
    for (int i = 0; i < 40; ++i) {
        const float px = kTownWidth * Hash(i, 331), py = kTownHeight * Hash(i, 332);
        c = Paint(c, {1.0f, 0.84f, 0.88f, 1}, Edge(Ellipse(x, y, px, py, 5, 3)));
    }
    return c;
}

// ゆびきり: two hands under the blossom at night, little fingers hooked together — the heroine's
// from the left in the navy sleeve, her senior's from the right in the beige cardigan — against
// the moonlit crown, out of focus, and petals.
Rgba Promise(float x, float y) {
    Rgba c = Mix(Rgba{0.1f, 0.1f, 0.26f, 1}, Rgba{0.24f, 0.18f, 0.38f, 1}, y / 540);
    // The crown behind, as soft discs of light.
    for (int i = 0; i < 34; ++i) {
        const float bx = 960 * Hash(i, 401), by = 380 * Hash(i, 402) * Hash(i, 403) + 20;
        const float r = 30 + 60 * Hash(i, 404);
        const float bokeh = Clamp01((r - std::hypot(x - bx, y - by)) / 10);
        c = Mix(c, Mix(Rgba{0.85f, 0.62f, 0.82f, 1}, Rgba{1.0f, 0.9f, 0.95f, 1}, Hash(i, 405)),
                0.22f * bokeh);
    }
    c = Mix(c, Rgba{0.9f, 0.88f, 1.0f, 1}, 0.35f * Clamp01(1 - std::hypot(x - 820, y - 70) / 260));
    const Rgba skin = kSkin, shade = kSkinShade;
    auto hand = [&](Rgba under, float side, const Rgba& sleeve, const Rgba& cuff) {
        // Mirror so that each hand is drawn reaching in from its own side towards the middle.
        const float u = side < 0 ? x : 960 - x;
        const float v = y + (side < 0 ? 0.0f : -22.0f);
        const float sleeveShape = Capsule(u, v, -80, 520, 190, 380, 78);
        under = Outlined(under, sleeve, sleeveShape, 2.5f);
        under = Outlined(under, cuff, std::min(Capsule(u, v, 170, 392, 210, 370, 82), sleeveShape), 2.5f);
        // The closed fist, its three folded fingers, and the little finger hooked round.
        const float fist = RoundBox(u, v, 240, 300, 380, 400, 42);
        const float wrist = Capsule(u, v, 200, 378, 270, 350, 52);
        const Rgba lit = Mix(shade, skin, Clamp01(0.4f + (400 - v) / 160));
        under = Outlined(under, lit, -SoftMin(-fist, -wrist, 16), 2.0f);
        for (int k = 0; k < 3; ++k) {
            const float fy = 312 + 26 * float(k);
            under = Paint(under, Scale(shade, 0.8f),
                          Edge(1.4f - std::abs(v - fy - 0.08f * (u - 330))) *
                              Edge(RoundBox(u, v, 300, 300, 380, 400, 42) - 4));
        }
        const float finger = Strand(u, v, 360, 300, 492, 266, 17, 14, -16);
        under = Outlined(under, skin, finger, 2.0f);
        under = Paint(under, Scale(shade, 0.85f),
                      Edge(1.2f - std::abs(Ellipse(u, v, 486, 266, 9, 8))) * Edge(u - 480));  // the nail
        return under;
    };
    // Her senior's hand behind, the heroine's in front, the little fingers crossing.
    c = hand(c, 1, {0.9f, 0.84f, 0.74f, 1}, {0.82f, 0.74f, 0.62f, 1});
    c = hand(c, -1, kNavy, {0.95f, 0.95f, 0.97f, 1});
    // Moonlight on their edges.
    c = Mix(c, Rgba{0.85f, 0.85f, 1.0f, 1}, 0.08f);
    for (int i = 0; i < 30; ++i) {
        const float px = 960 * Hash(i, 411), py = 540 * Hash(i, 412);
        const float a = 2 * kPi * Hash(i, 413);
        const float pu = (x - px) * std::cos(a) + (y - py) * std::sin(a),
                    pv = -(x - px) * std::sin(a) + (y - py) * std::cos(a);
        c = Paint(c, {1.0f, 0.84f, 0.92f, 1}, Edge(Ellipse(pu, pv, 0, 0, 6, 3.5f)));
    }
    return c;
}

// A year later: the lone cherry on the hill in full bloom by day, the town far below, and the
// wind taking the petals.
Rgba Spring(float x, float y) {
    const float treeX = 600;
    Rgba c = Mix(Rgba{0.45f, 0.66f, 0.94f, 1}, Rgba{0.88f, 0.93f, 0.98f, 1}, Clamp01(y / 330));
    const float cloud = Fbm(x / 140, y / 40);
    c = Paint(c, {1, 1, 1, 1}, Clamp01((cloud - 0.5f) * 3) * Clamp01(1 - y / 260) * 0.85f);
    // The far valley and town in the haze.
    c = Paint(c, {0.66f, 0.74f, 0.86f, 1}, Edge(y - (330 - 16 * std::sin(x / 120))));
    if (y > 340 && y < 400) {
        const int cell = int(std::floor(x / 9));
        if (Hash(cell, 501) > 0.35f && y > 380 - 14 * Hash(cell, 502))
            c = Mix(c, Rgba{0.78f, 0.8f, 0.86f, 1}, 0.7f);
    }
    // The hilltop.
    const float crest = 420 - 40 * std::exp(-std::pow((x - treeX) / 260, 2.0f));
    Rgba grass = Mix(Rgba{0.56f, 0.74f, 0.42f, 1}, Rgba{0.36f, 0.58f, 0.3f, 1}, Clamp01((y - crest) / 150));
    grass = Mix(grass, Scale(grass, 0.85f), 0.5f * ValueNoise(x / 3, y / 8));
    c = Paint(c, grass, Edge(y - crest));
    // The tree: trunk, branches and a wide crown lit from the upper left.
    const Rgba bark = {0.34f, 0.24f, 0.22f, 1};
    const float trunk =
        20 - std::abs(x - treeX - 0.06f * (y - 400) - 5 * std::sin(y / 50)) + 0.12f * std::max(0.0f, y - 330);
    c = Paint(c, bark, Edge(trunk) * Edge(y - 200) * Edge(crest + 6 - y));
    for (int i = 0; i < 6; ++i) {
        const float angle = -2.8f + 0.45f * float(i);
        const float length = 190 + 50 * Hash(i, 510);
        c = Paint(c, bark,
                  Edge(Strand(x, y, treeX, 270, treeX + length * std::cos(angle),
                              230 + length * 0.6f * std::sin(angle), 10, 2, 20 * (Hash(i, 511) - 0.5f))));
    }
    if (std::hypot((x - treeX) / 330, (y - 170) / 200) < 1.3f) {
        for (int i = 0; i < 20; ++i) {
            const float angle = 2 * kPi * Hash(i, 520), reach = std::sqrt(Hash(i, 521));
            const float cx = treeX + 230 * reach * std::cos(angle), cy = 170 + 110 * reach * std::sin(angle);
            c = Blossom(c, x, y, cx, cy, 64 + 26 * Hash(i, 522), i * 17 + 9, -0.6f, -0.8f, 0.95f);
        }
    }
    // The petals on the wind, drawn out a little by their speed.
    for (int i = 0; i < 70; ++i) {
        const float px = 960 * Hash(i, 531), py = 500 * Hash(i, 532);
        const float a = 0.4f + 0.8f * Hash(i, 533);
        const float pu = (x - px) * std::cos(a) + (y - py) * std::sin(a),
                    pv = -(x - px) * std::sin(a) + (y - py) * std::cos(a);
        c = Paint(c, {1.0f, 0.86f, 0.92f, 1}, Edge(Ellipse(pu, pv, 0, 0, 6, 3)));
    }
    // Spring light.
    c = Mix(c, Rgba{1, 0.98f, 0.92f, 1}, 0.15f * Clamp01(1 - std::hypot(x - 100, y + 50) / 700));
    return c;
}

constexpr const char* kProgram = "rinto-picture-gen";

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
    const struct {
        const char* name;
        Rgba (*shade)(float, float);
    } pictures[] = {{"bg_sakurazaka", Sakurazaka}, {"bg_room", Room},    {"bg_hills", Hills},
                    {"bg_street", Street},         {"ev_sakura", Night}, {"ev_sketch", Sketch}};
    bool ok = true;
    for (const auto& picture : pictures)
        ok = ok && Save(DrawPart(960, 540, picture.shade), dir + picture.name + ".png", kProgram);
    ok = ok && Save(DrawPart(kTownWidth, kTownHeight, Town), dir + "ev_town.png", kProgram);
    ok = ok && Save(DrawPart(960, 540, Promise), dir + "ev_promise.png", kProgram);
    ok = ok && Save(DrawPart(960, 540, Spring), dir + "ev_spring.png", kProgram);

    const struct {
        const char* name;
        Look look;
    } characters[] = {
        {"hiyori", {{0.42f, 0.27f, 0.19f, 1}, {0.55f, 0.36f, 0.24f, 1}, kNavy, true, false, 1.0f, 0}},
        {"akane",
         {{0.74f, 0.28f, 0.22f, 1},
          {0.22f, 0.52f, 0.38f, 1},
          {0.9f, 0.84f, 0.74f, 1},
          false,
          true,
          5.5f,
          28}},
    };
    for (const auto& character : characters) {
        const std::string prefix = dir + character.name;
        const Look& look = character.look;
        // Every part is drawn `height` higher, so that all of them still fit one another.
        const float up = look.height;
        ok = ok &&
             Save(DrawPart(kCharWidth, kCharHeight, [&](float x, float y) { return Body(look, x, y + up); }),
                  prefix + "_body.png", kProgram);
        for (int e = 0; e < 4; ++e) {
            const Expression expression = Expression(e);
            const std::string base = prefix + "_" + kExpressionNames[e];
            ok = ok && Save(DrawPart(kCharWidth, kCharHeight,
                                     [&](float x, float y) { return Base(expression, x, y + up); }),
                            base + "_base.png", kProgram);
            for (int k = 0; k < 3; ++k) {
                ok = ok &&
                     Save(DrawPart(kCharWidth, kCharHeight,
                                   [&](float x, float y) { return Eyes(look, expression, k, x, y + up); }),
                          base + "_eyes" + std::to_string(k) + ".png", kProgram);
                ok = ok && Save(DrawPart(kCharWidth, kCharHeight,
                                         [&](float x, float y) { return Mouth(expression, k, x, y + up); }),
                                base + "_mouth" + std::to_string(k) + ".png", kProgram);
            }
        }
    }
    return ok ? 0 : 1;
}
