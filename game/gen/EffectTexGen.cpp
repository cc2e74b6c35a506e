// Draws the sprites of the demo's effect atlas (the will-o'-wisp, the sword slashes, the film
// noise, the sparkle, and the sheet of petals, snow and the rain streak) and of the
// small-character atlas (the two heroines in little animations), and writes them as PNGs with a
// manifest each for `rinto-tool txa build --manifest`. Run by the build:
// rinto-effects-gen EFFECTS_DIR SD_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Canvas.h"
#include "host/Files.h"

namespace {

using namespace rinto::gen;

// Alpha is left alone, so a darkened copy of a translucent colour keeps its opacity. The channels
// are not clamped here; a k above 1 could push them past 1.
Rgba Scale(const Rgba& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// ---- Will-o'-wisp: a pale blue flame whose tail sways, 128 x 128, four frames ----------------

Rgba Wisp(int frame, float x, float y) {
    // Odd frames are 1.5 pixels wider, so the ball pulses twice in the time the tail sways once.
    const float radius = 21.0f + (frame % 2 == 0 ? 0.0f : 1.5f);
    const float cx = 64, cy = 80, height = 62;
    float n = 0;  // distance from the flame's axis in half-widths
    if (y >= cy) {
        n = std::hypot(x - cx, y - cy) / radius;
    } else {
        // Runs from 0 at the ball's centre to 1 at the tip: y 80 gives 0, y 49 gives 0.5 and y 18
        // gives 1.
        const float t = (cy - y) / height;
        // The sway is multiplied by t, so the tail stays attached to the ball and swings widest at
        // its tip. Each frame advances the phase by a quarter turn, which lets frame 3 lead back
        // into frame 0.
        const float axis = cx + std::sin(t * kPi * 1.4f + float(frame) * kPi / 2) * 9.0f * t;
        // The max keeps a negative base out of pow, which would give NaN above the tip; the added
        // 0.6 keeps the divisor on the next line above zero there.
        const float half = radius * std::pow(std::max(0.0f, 1 - t), 0.85f) + 0.6f;
        // Without the 99, the 0.6 pixel half-width left above the tip would carry on as a thin
        // line to the top of the picture.
        n = std::max(std::abs(x - axis) / half, t > 1 ? 99.0f : 0.0f);
        // The smaller distance joins the tail with the ball, whose upper half stays round when the
        // tail leans away from it.
        n = std::min(n, std::hypot(x - cx, y - cy) / radius);
    }
    const Rgba core = {0.96f, 1.0f, 1.0f, 1}, body = {0.55f, 0.86f, 1.0f, 0.95f},
               glow = {0.35f, 0.55f, 1.0f, 1};
    // Inside the flame the pale core holds out to 0.35 of the half-width, then blends to the body
    // colour at the rim.
    if (n < 1) return Mix(core, body, Clamp01((n - 0.35f) / 0.65f));
    const float halo = std::hypot(x - cx, y - (cy - 8)) / 58.0f;
    Rgba c = glow;
    // Two glows, the stronger one winning: one hugs the flame's outline, falling from 0.55 at n =
    // 1 to about 0.06 at n = 2; the other is a faint disc that reaches zero 58 pixels from (64,
    // 72).
    c.a = std::max(0.55f * std::exp(-(n - 1) * 2.2f), 0.3f * Clamp01(1 - halo));
    return c;
}

// ---- Sword slashes: a bowed streak that grows, flashes and fades, 480 x 272 ------------------

struct Slash {
    float ax, ay, bx, by;  // from, to
    float bow;             // sideways bend at the middle, pixels
};

// Turns the pixel into a fraction along the streak and a pixel distance from its curve, then
// multiplies fades in both. The two ends must differ, because their distance is a divisor, and
// frames must be at least 2, because frames - 1 is one too.
Rgba SlashFrame(const Slash& s, int frame, int frames, float x, float y) {
    const float dx = s.bx - s.ax, dy = s.by - s.ay;
    const float length = std::hypot(dx, dy);
    const float ux = dx / length, uy = dy / length;
    const float along = ((x - s.ax) * ux + (y - s.ay) * uy) / length;
    // The bend is a half sine, zero at both ends, so the streak still starts and finishes at the
    // given points. A positive bow bends a left-to-right streak downwards and a downward one to
    // the left.
    const float side = (x - s.ax) * -uy + (y - s.ay) * ux - s.bow * std::sin(kPi * Clamp01(along));
    // Stage 0 ... 1 over the frames: the streak reaches the far end by a third of the way, then
    // fades from its start.
    const float stage = float(frame) / float(frames - 1);
    // With five frames the head stands at 0.45, 0.85 and then 1; with three it is already at 1 in
    // the second.
    const float head = std::min(1.0f, 0.45f + 1.6f * stage);
    // The tail waits until stage 0.5, then follows: 0.4 at stage 0.75 and 0.8 at the end, leaving
    // just the last fifth of the streak.
    const float tail = std::max(0.0f, (stage - 0.5f) * 1.6f);
    // Four ramps multiplied: soft fronts at the moving head and tail, and a fade over the first
    // and last twentieth. They also bring the result to zero beyond both ends, where the side
    // distance alone would not.
    const float reach = Clamp01((head - along) * 12) * Clamp01((along - tail) * 6) * Clamp01(along * 20) *
                        Clamp01((1 - along) * 20);
    const float taper = std::sin(kPi * Clamp01(along));
    // Full brightness until stage 0.45, then down to about a quarter in the last frame.
    const float flash = 1.0f - 0.75f * Clamp01((stage - 0.45f) * 1.8f);
    // At full flash the core's half-width goes from 1.8 pixels at the ends to 6 in the middle. It
    // narrows as the flash dies, while the glow below widens from 8 to 34.
    const float coreWidth = (1.5f + 3.5f * taper) * (0.6f + 0.6f * flash);
    const float glowWidth = 8 + 26 * stage;
    const float d = std::abs(side);
    const float core = Edge(coreWidth - d);
    const float halo = std::exp(-d * d / (glowWidth * glowWidth)) * 0.55f;
    Rgba c = Mix(Rgba{0.55f, 0.8f, 1.0f, 1}, Rgba{1, 1, 1, 1}, core);
    // Taking the larger of core and halo, not their sum, keeps the core's edge crisp inside the
    // glow.
    c.a = Clamp01(std::max(core, halo) * reach * flash);
    return c;
}

// ---- Film noise: grain, dust and two scratches on a tile that repeats seamlessly, 256 x 256 --

Rgba FilmNoise(float x, float y) {
    // Masking with 255 wraps the pixel position, so the grain repeats at the tile's size.
    // Positions within one pixel share a grain value.
    const int px = int(x) & 255, py = int(y) & 255;
    const float grain = Hash(px, py);
    Rgba c = grain > 0.5f ? Rgba{1, 0.97f, 0.9f, 0} : Rgba{0.1f, 0.08f, 0.06f, 0};
    // Strength grows with the distance from 0.5: grain 0.9 gives 0.128 and grain 0.5 gives
    // nothing. The jump from dark to light colour therefore falls where the grain is invisible.
    c.a = 0.16f * std::abs(grain - 0.5f) * 2;
    // Dust: a few dark specks, their distance taken around the tile so the edges meet.
    for (int i = 0; i < 6; ++i) {
        // The second argument differs for x, y and radius so that the three vary independently;
        // the specks are the same on each run because they depend on i alone.
        const float sx = 256 * Hash(i, 101), sy = 256 * Hash(i, 202), r = 0.6f + 1.6f * Hash(i, 303);
        float ddx = std::abs(x - sx), ddy = std::abs(y - sy);
        // The shorter way round the tile: a speck at x 2 is 4 pixels from x 254, not 252, so it
        // continues across the seam.
        ddx = std::min(ddx, 256 - ddx), ddy = std::min(ddy, 256 - ddy);
        c = Paint(c, {0.08f, 0.06f, 0.05f, 0.55f}, Edge(r - std::hypot(ddx, ddy)));
    }
    for (float sx : {70.0f, 191.0f}) {
        // The multipliers 2 here and 3 below must stay whole numbers: then both sines have the
        // same value at y 0 and y 256 and the scratch joins itself. Adding sx gives the two
        // scratches different phases.
        const float wobble = sx + 1.5f * std::sin(2 * kPi * y / 256 * 2 + sx);
        const float strength = 0.5f + 0.5f * std::sin(2 * kPi * y / 256 * 3 + sx * 0.1f);
        // This distance is not wrapped sideways, which is fine while the scratches stay well
        // inside the tile; one moved to the border would be cut there.
        c = Paint(c, {0.95f, 0.93f, 0.85f, 0.45f * strength}, Edge(0.6f - std::abs(x - wobble)));
    }
    return c;
}

// ---- Sparkle: a four-pointed star with a soft glow, 64 x 64 ----------------------------------

Rgba Sparkle(float x, float y) {
    const float dx = x - 32, dy = y - 32;
    // Each ray falls off quickly across its width and slowly along its length; the larger of the
    // two makes the upright cross.
    const float rays = std::max(std::exp(-std::abs(dx) / 1.6f) * std::exp(-std::abs(dy) / 11),
                                std::exp(-std::abs(dy) / 1.6f) * std::exp(-std::abs(dx) / 11));
    // Multiplying by 0.7071 turns the axes by 45 degrees without changing lengths, so the same
    // formula gives the shorter, half-strength diagonal rays.
    const float u = (dx + dy) * 0.7071f, v = (dx - dy) * 0.7071f;
    const float diagonal = 0.5f * std::max(std::exp(-std::abs(u) / 1.2f) * std::exp(-std::abs(v) / 5),
                                           std::exp(-std::abs(v) / 1.2f) * std::exp(-std::abs(u) / 5));
    const float glow = 0.45f * std::exp(-(dx * dx + dy * dy) / 60);
    const float a = Clamp01(rays + diagonal + glow);
    // Both colours carry the same alpha, so the blend changes just the tint: gold outside, pure
    // white where rays passes about 0.71.
    return Mix(Rgba{1.0f, 0.88f, 0.55f, a}, Rgba{1, 1, 1, a}, Clamp01(rays * 1.4f));
}

// ---- The weather sheet, 64 x 256 --------------------------------------------------------------
// Columns 0 and 16: petal frames 16 pixels apart (15 and 10 frames); the cells at (0, 240),
// (16, 240), (32, 240): soft round flakes, small to large (also the fireflies' glow); column 63:
// the rain streak, brightest at its head below.

float PetalShape(float x, float y, float cx, float cy, float turn, float flip) {
    // Returns a value that is positive inside the petal. The position is turned into the petal's
    // own axes, u across and v along it, and u is stretched to make the petal look narrower as it
    // tumbles.
    const float c = std::cos(turn), s = std::sin(turn);
    // The floor of 0.3 avoids dividing by zero when the petal is edge-on and leaves it 30 percent
    // of its width. The sign of flip is dropped, so back and front look alike.
    const float u = ((x - cx) * c + (y - cy) * s) / std::max(0.3f, std::abs(flip));
    const float v = -(x - cx) * s + (y - cy) * c;
    // An oval a little wider at its tip (v < 0), where a cherry petal has its notch.
    const float oval = Ellipse(u, v, 0, 0.5f, 4.2f + 0.6f * Clamp01(-v / 6), 6.2f);
    // Positive in the part to cut away, a wedge that is 1.5 wide to either side and reaches down
    // to v = -3.8 on the axis. The return line negates it to subtract it from the oval.
    const float notch = 2.2f * Clamp01(1 - std::abs(u) / 1.5f) - (v + 6.0f);
    return std::min(oval, -notch);
}

Rgba Sheet(float x, float y) {
    // Tested before everything else, since the rain column runs the full height, past the bottom
    // row too. Column 62 has the rain's colour at zero alpha.
    if (x >= 62) {
        const Rgba rain = {0.82f, 0.9f, 1.0f, x >= 63 ? 0.1f + 0.6f * std::pow(y / 256, 1.6f) : 0.0f};
        return rain;
    }
    // Row of the 16 pixel grid and its centre: y 40 falls in row 2, whose centre is 40.
    const int frame = int(y / 16);
    const float cy = float(frame) * 16 + 8;
    // The bottom row must be handled before the petals; it is row 15, just past the 15 petal
    // frames 0 to 14.
    if (y >= 240) {
        const int cell = int(x / 16);
        if (cell > 2) return {1, 1, 1, 0};
        const float radius = 3.0f + 2.0f * float(cell);
        const float d = std::hypot(x - (float(cell) * 16 + 8), y - 248);
        // The factor 1.3 with the clamp gives a solid middle before the falloff. Cutting at 7.5
        // pixels keeps the widest glow, radius 7, from spilling into the neighbouring cell.
        return {1, 1, 1, Clamp01(std::exp(-d * d / (radius * radius)) * 1.3f) * Edge(7.5f - d)};
    }
    if (x < 16 && frame < 15) {
        // Dividing by the frame count, not by one less, makes the step from the last frame back to
        // the first as large as the others, so the loop has no pause.
        const float t = float(frame) / 15;
        const float inside = PetalShape(x, y, 8, cy, 2 * kPi * t, std::cos(2 * kPi * t));
        // The gradient follows the sheet's y, not the petal's axes, so the lower side is darker
        // however the petal is turned.
        const Rgba pink =
            Mix(Rgba{1.0f, 0.84f, 0.9f, 1}, Rgba{0.98f, 0.62f, 0.74f, 1}, Clamp01((y - cy + 6) / 12));
        return {pink.r, pink.g, pink.b, Edge(inside)};
    }
    if (x >= 16 && x < 32 && frame < 10) {
        // The second petal turns the opposite way, and its offsets of 1 and 0.7 start it at
        // another angle and tumble than the first.
        const float t = float(frame) / 10;
        const float inside = PetalShape(x, y, 24, cy, -2 * kPi * t + 1, std::cos(2 * kPi * t + 0.7f));
        const Rgba pink =
            Mix(Rgba{1.0f, 0.74f, 0.83f, 1}, Rgba{0.9f, 0.45f, 0.6f, 1}, Clamp01((y - cy + 6) / 12));
        return {pink.r, pink.g, pink.b, Edge(inside)};
    }
    // Empty areas still get a petal-like pink with zero alpha rather than black.
    return {1, 0.85f, 0.9f, 0};
}

// ---- The small characters, 230 x 288 ----------------------------------------------------------

struct Look {
    // Initialisers list these by position, so reordering them would silently swap colours. Hair is
    // also the tint of a character's transparent pixels, and clothes, darkened, colours the shoes.
    Rgba hair, clothes, trim, eyes;
    bool longHair;
};
const Look kHiyori = {{0.35f, 0.22f, 0.16f, 1},
                      {0.25f, 0.3f, 0.55f, 1},
                      {0.95f, 0.95f, 0.95f, 1},
                      {0.45f, 0.3f, 0.2f, 1},
                      true};
const Look kAkane = {
    {0.75f, 0.3f, 0.25f, 1}, {0.9f, 0.85f, 0.8f, 1}, {0.8f, 0.2f, 0.25f, 1}, {0.2f, 0.5f, 0.35f, 1}, false};
const Rgba kSkin = {1.0f, 0.88f, 0.8f, 1};

enum Eyes { EYES_OPEN, EYES_HAPPY, EYES_WIDE, EYES_SLEEPY, EYES_SHUT };
enum Mouth { MOUTH_SMILE, MOUTH_OPEN, MOUTH_LINE, MOUTH_WAVY, MOUTH_SNORE };
// Bits, to be combined in Pose::extras. EXTRA_ZZZ draws the single Z as well, so it needs no
// EXTRA_Z beside it.
enum Extra : unsigned { EXTRA_EXCLAIM = 1, EXTRA_SWEAT = 2, EXTRA_Z = 4, EXTRA_ZZZ = 8, EXTRA_NOTE = 16 };

struct Pose {
    // Feet that are not tucked stay on the ground at y 272, so lift then shortens or stretches the
    // legs.
    float lift = 0;                          // the whole figure up (negative) or down, pixels
    // A positive tilt leans the head to the picture's right: 0.1 moves its centre by about 7
    // pixels, as it lies 68 above the neck.
    float tilt = 0;                          // the head, radians
    // An angle beyond 1.5 either way counts as raised, which lengthens the arm and draws it over
    // the head.
    float leftArm = 0.4f, rightArm = -0.4f;  // radians from hanging down
    bool tucked = false;                     // legs drawn up (in the air)
    Eyes eyes = EYES_OPEN;
    Mouth mouth = MOUTH_SMILE;
    unsigned extras = 0;
};

// Fill with a dark outline of the same hue, the way the bust-ups are inked.
Rgba Inked(const Rgba& under, const Rgba& fill, float inside) {
    // The outline is the same shape grown by 2.5 and painted first, so the fill covers all but its
    // rim. The value passed in must be positive inside and measured roughly in pixels.
    return Paint(Paint(under, Scale(fill, 0.42f), Edge(inside + 2.5f)), fill, Edge(inside));
}

// The letter Z as three strokes, joined by taking the largest value; size is half its width and
// height.
float Zig(float x, float y, float cx, float cy, float size) {
    const float a = Capsule(x, y, cx - size, cy - size, cx + size, cy - size, 1.6f);
    const float b = Capsule(x, y, cx + size, cy - size, cx - size, cy + size, 1.6f);
    const float c = Capsule(x, y, cx - size, cy + size, cx + size, cy + size, 1.6f);
    return std::max({a, b, c});
}

// Expects x and y already turned with the head, and hx, hy as the head's centre in those same
// coordinates. Layers go onto the copy of c in order, later ones on top.
Rgba Face(const Look& look, const Pose& pose, Rgba c, float x, float y, float hx, float hy) {
    for (float side : {-1.0f, 1.0f}) {
        const float ex = hx + side * 27, ey = hy + 14;
        switch (pose.eyes) {
            case EYES_OPEN:
            case EYES_WIDE: {
                // Open eyes are filled with the iris colour; wide ones are taller and white, with
                // a small iris added before the shared pupil and highlight.
                const float ry = pose.eyes == EYES_WIDE ? 18.0f : 15.0f;
                c = Inked(c, pose.eyes == EYES_WIDE ? Rgba{1, 1, 1, 1} : look.eyes,
                          Ellipse(x, y, ex, ey, 10, ry));
                if (pose.eyes == EYES_WIDE) c = Paint(c, look.eyes, Edge(Ellipse(x, y, ex, ey + 2, 5, 7)));
                c = Paint(c, Scale(look.eyes, 0.4f), Edge(Ellipse(x, y, ex, ey + 4, 4.5f, 6)));
                c = Paint(c, {1, 1, 1, 1}, Edge(Ellipse(x, y, ex - 3.5f, ey - 6, 3.2f, 3.8f)));
                break;
            }
            case EYES_HAPPY:
                // Two strokes meeting higher in the middle make a cheerful arch; the shut eyes
                // below use the same trick with the middle lower.
                c = Paint(c, {0.25f, 0.15f, 0.12f, 1},
                          Edge(std::max(Capsule(x, y, ex - 10, ey + 4, ex, ey - 5, 2.6f),
                                        Capsule(x, y, ex, ey - 5, ex + 10, ey + 4, 2.6f))));
                break;
            case EYES_SLEEPY:
                // The second term keeps just the half below ey + 1, and the lid line is then drawn
                // along that cut.
                c = Inked(c, look.eyes, std::min(Ellipse(x, y, ex, ey, 10, 13), y - ey - 1));
                c = Paint(c, {0.25f, 0.15f, 0.12f, 1},
                          Edge(Capsule(x, y, ex - 11, ey + 1, ex + 11, ey + 1, 2.2f)));
                break;
            case EYES_SHUT:
                c = Paint(c, {0.25f, 0.15f, 0.12f, 1},
                          Edge(std::max(Capsule(x, y, ex - 10, ey + 2, ex, ey + 6, 2.4f),
                                        Capsule(x, y, ex, ey + 6, ex + 10, ey + 2, 2.4f))));
                break;
        }
        c = Paint(c, {1.0f, 0.5f, 0.55f, 0.35f}, Edge(Ellipse(x, y, hx + side * 44, hy + 36, 11, 6)));
    }
    const float mx = hx, my = hy + 44;
    const Rgba mouthInk = {0.55f, 0.2f, 0.2f, 1};
    switch (pose.mouth) {
        case MOUTH_SMILE:
            // The band where the ellipse's value is near zero is its outline; the second term
            // keeps what lies below my - 3, leaving the lower arc as the smile.
            c = Paint(c, mouthInk,
                      Edge(std::min(2.2f - std::abs(Ellipse(x, y, mx, my - 6, 9, 8)), y - my + 3)));
            break;
        case MOUTH_OPEN:
            c = Inked(c, {0.75f, 0.3f, 0.32f, 1}, Ellipse(x, y, mx, my, 6.5f, 8.5f));
            break;
        case MOUTH_LINE:
            c = Paint(c, mouthInk, Edge(Capsule(x, y, mx - 6, my, mx + 6, my, 1.8f)));
            break;
        case MOUTH_WAVY:
            // A band along a sine wave. Past 9 pixels from the centre the overshoot is subtracted,
            // so the line tapers out instead of running across the face.
            c = Paint(c, mouthInk,
                      Edge(1.8f - std::abs(y - my - 2.5f * std::sin((x - mx) * 0.6f)) -
                           std::max(0.0f, std::abs(x - mx) - 9)));
            break;
        case MOUTH_SNORE:
            c = Inked(c, {0.75f, 0.3f, 0.32f, 1}, Ellipse(x, y, mx, my, 4, 4.5f));
            break;
    }
    return c;
}

// Arms from the shoulders, swung by the pose: the left arm's angle is positive outwards, the
// right arm's negative. Raised arms are drawn over the head, the others under it.
Rgba Arms(const Look& look, const Pose& pose, Rgba c, float x, float y, bool raised) {
    const float bodyTop = 168 + pose.lift;
    for (float side : {-1.0f, 1.0f}) {
        const float angle = side < 0 ? pose.leftArm : pose.rightArm;
        // Character calls this once before the head and once after it, with opposite flags; this
        // test makes sure that an arm is drawn in exactly one of the two passes.
        if ((std::abs(angle) > 1.5f) != raised) continue;
        const float length = raised ? 52.0f : 42.0f;
        const float sx = 115 + side * 30, sy = bodyTop + 12;
        // Zero hangs straight down and y grows downwards. A left arm at 0.4 puts the hand about 16
        // pixels out and 39 below the shoulder; at 2.3 it is 39 out and 35 above.
        const float handX = sx - std::sin(angle) * length, handY = sy + std::cos(angle) * length;
        c = Inked(c, look.clothes, Capsule(x, y, sx, sy, (sx + handX) / 2, (sy + handY) / 2, 10));
        c = Inked(c, kSkin, Capsule(x, y, (sx + handX) / 2, (sy + handY) / 2, handX, handY, 8));
        c = Inked(c, kSkin, Ellipse(x, y, handX, handY, 10, 10));
    }
    return c;
}

// Paints from back to front, so the order of the steps decides what hides what. Body parts use x,
// y; parts that belong to the head use the turned x2, y2.
Rgba Character(const Look& look, const Pose& pose, float x, float y) {
    // Starts from the hair colour at zero alpha, so uncovered pixels carry that tint and not
    // black.
    Rgba c = {look.hair.r, look.hair.g, look.hair.b, 0};
    const float lift = pose.lift;
    const float hx = 115, hy = 104 + lift;
    // The head and everything on it turn about the neck.
    const float nx = 115, ny = 172 + lift;
    const float ct = std::cos(pose.tilt), st = std::sin(pose.tilt);
    // Rotates the sampled pixel back instead of rotating the shapes, which can then be described
    // as if the head were upright.
    const float x2 = nx + (x - nx) * ct + (y - ny) * st, y2 = ny - (x - nx) * st + (y - ny) * ct;

    // Drawn first, so that the body and head cover it. The ellipse would reach 254 + lift; the
    // second term cuts it straight at 236 + lift, in head coordinates so the cut tilts too.
    if (look.longHair)
        c = Inked(c, Scale(look.hair, 0.8f),
                  std::min(Ellipse(x2, y2, hx, hy + 40, 80, 110), 236 + lift - y2));
    // Legs, tucked up in a jump.
    for (float side : {-1.0f, 1.0f}) {
        // With a lift of 9 the standing legs shrink from 36 to 27 pixels, which reads as a crouch.
        // Tucked feet follow the body instead, 18 below its hem line.
        const float top = 236 + lift, footY = pose.tucked ? top + 18 : 272;
        const float footX = 115 + side * (pose.tucked ? 26 : 16);
        c = Inked(c, kSkin, Capsule(x, y, 115 + side * 14, top, footX, footY, 9));
        c = Inked(c, Scale(look.clothes, 0.7f), Ellipse(x, y, footX + side * 3, footY + 4, 12, 7));
    }
    // Dress: a trapezoid with a rounded hem and a trim band.
    const float bodyTop = 168 + lift, hem = 246 + lift;
    const float t = Clamp01((y - bodyTop) / (hem - bodyTop));
    const float halfWidth = 30 + 22 * t;
    const float dress = std::min(
        {halfWidth - std::abs(x - 115), y - bodyTop, Ellipse(x, y, 115, hem - 14, halfWidth + 4, 22)});
    c = Inked(c, look.clothes, dress);
    c = Paint(c, look.trim, Edge(std::min(dress, 6 - std::abs(y - (hem - 8)))));
    c = Paint(c, look.trim, Edge(std::min(dress, Ellipse(x, y, 115, bodyTop + 4, 22, 12))));
    c = Arms(look, pose, c, x, y, false);
    // Head, face, fringe.
    c = Inked(c, kSkin, Ellipse(x2, y2, hx, hy + 6, 70, 64));
    c = Face(look, pose, c, x2, y2, hx, hy);
    // The cap of hair is cut along a row of lobes about 35 pixels wide that hang 10 pixels down;
    // the sine is zero at hx, so a gap falls in the middle of the forehead.
    const float fringe = std::min(Ellipse(x2, y2, hx, hy - 14, 76, 58),
                                  (hy - 6 + 10 * std::abs(std::sin((x2 - hx) * 0.09f))) - y2);
    // Side locks, from 46 to 82 pixels off the centre within the ellipse, are merged with the
    // fringe before inking. Inking them separately would draw an outline between the two.
    c = Inked(c, look.hair,
              std::max(fringe,
                       std::min(Ellipse(x2, y2, hx, hy - 2, 76, 56), 18 - std::abs(std::abs(x2 - hx) - 64))));
    c = Paint(c, {1, 1, 1, 0.35f}, Edge(Ellipse(x2, y2, hx - 26, hy - 44, 20, 6)));
    if (!look.longHair) c = Inked(c, look.trim, Ellipse(x2, y2, hx + 58, hy - 40, 10, 7));
    c = Arms(look, pose, c, x, y, true);

    // Signs.
    if (pose.extras & EXTRA_EXCLAIM) {
        const Rgba yellow = {1.0f, 0.85f, 0.2f, 1};
        // Fixed on the canvas: unlike the sweat and the Zs, this sign does not move with the
        // figure's lift.
        c = Inked(c, yellow, std::max(Capsule(x, y, 200, 12, 196, 44, 7), Ellipse(x, y, 195, 58, 6, 6)));
    }
    if (pose.extras & EXTRA_SWEAT) {
        const float d = std::min(Ellipse(x2, y2, 178, hy + 8, 8, 10),
                                 (y2 - (hy - 14)) * 0.8f + 8 - std::abs(x2 - 178) * 1.4f);
        c = Inked(c, {0.6f, 0.85f, 1.0f, 1}, std::max(d, Ellipse(x2, y2, 178, hy + 10, 8, 9)));
    }
    const Rgba ink = {0.35f, 0.4f, 0.7f, 1};
    if (pose.extras & (EXTRA_Z | EXTRA_ZZZ)) c = Inked(c, ink, Zig(x, y, 180, 50 + lift, 8));
    if (pose.extras & EXTRA_ZZZ) {
        c = Inked(c, ink, Zig(x, y, 198, 24 + lift, 11));
        c = Inked(c, ink, Zig(x, y, 160, 14 + lift, 6));
    }
    if (pose.extras & EXTRA_NOTE) {
        const Rgba note = {0.95f, 0.45f, 0.55f, 1};
        c = Inked(c, note,
                  std::max({Ellipse(x, y, 30, 60, 9, 7), Capsule(x, y, 38, 58, 38, 24, 2.5f),
                            Capsule(x, y, 38, 24, 50, 32, 2.5f)}));
    }
    return c;
}

// The name becomes both the file name and the manifest entry. The Look is not owned; it points at
// one of the constants above, which outlive the list.
struct SdFrame {
    const char* name;
    const Look* look;
    Pose pose;
};

// One working pose is copied into the list at each step. Some frames start afresh with Pose(),
// others deliberately build on the previous one, so inserting a frame can change those after it.
// The list's order is also the manifest's.
std::vector<SdFrame> SdFrames() {
    std::vector<SdFrame> frames;
    Pose p;
    // Hiyori sways happily (looping).
    frames.push_back({"sd_a1", &kHiyori, p});
    // Builds on the default pose, so the smile carries over from the frame before.
    p.lift = 4, p.tilt = 0.07f, p.eyes = EYES_HAPPY, p.leftArm = 0.25f, p.rightArm = -0.25f;
    frames.push_back({"sd_a2", &kHiyori, p});
    // Hiyori is startled: crouches, jumps with a "!", lands, stands with a bead of sweat.
    p = Pose();
    p.lift = 9, p.eyes = EYES_SLEEPY, p.mouth = MOUTH_LINE, p.leftArm = 0.7f, p.rightArm = -0.7f;
    frames.push_back({"sd_b1", &kHiyori, p});
    p = Pose();
    // Arms at 2.3 pass the 1.5 limit and are drawn over the head; the 1.3 of the landing frame
    // stays under it.
    p.lift = -20, p.tucked = true, p.eyes = EYES_WIDE, p.mouth = MOUTH_OPEN, p.leftArm = 2.3f,
    p.rightArm = -2.3f, p.extras = EXTRA_EXCLAIM;
    frames.push_back({"sd_b2", &kHiyori, p});
    p = Pose();
    p.lift = 6, p.eyes = EYES_WIDE, p.mouth = MOUTH_OPEN, p.leftArm = 1.3f, p.rightArm = -1.3f,
    p.extras = EXTRA_SWEAT;
    frames.push_back({"sd_b3", &kHiyori, p});
    p = Pose();
    p.tilt = -0.06f, p.mouth = MOUTH_WAVY, p.extras = EXTRA_SWEAT;
    frames.push_back({"sd_b4", &kHiyori, p});
    // Akane waves (looping c1, c2, c3, c2).
    for (int i = 0; i < 3; ++i) {
        p = Pose();
        // The waving arm goes through -1.9, -2.2 and -2.5, all raised, while the head rocks from
        // -0.04 to 0.04.
        p.rightArm = -1.9f - 0.3f * float(i), p.tilt = 0.04f * float(i - 1);
        p.eyes = i == 1 ? EYES_HAPPY : EYES_OPEN, p.mouth = i == 2 ? MOUTH_OPEN : MOUTH_SMILE,
        p.extras = EXTRA_NOTE;
        frames.push_back({i == 0 ? "sd_c1" : i == 1 ? "sd_c2" : "sd_c3", &kAkane, p});
    }
    // Akane nods off and stays asleep.
    p = Pose();
    p.eyes = EYES_SLEEPY, p.mouth = MOUTH_LINE;
    frames.push_back({"sd_d1", &kAkane, p});
    // No reset here or in the next frame: the flat mouth of the first nodding frame stays, and the
    // shut eyes carry on into the last.
    p.tilt = 0.12f, p.eyes = EYES_SHUT, p.extras = EXTRA_Z, p.lift = 2;
    frames.push_back({"sd_d2", &kAkane, p});
    p.tilt = 0.22f, p.lift = 5, p.mouth = MOUTH_SNORE, p.extras = EXTRA_ZZZ, p.leftArm = 0.15f,
    p.rightArm = -0.15f;
    frames.push_back({"sd_d3", &kAkane, p});
    return frames;
}

// Lists the pictures in the order given, after a comment line with the title. If the file cannot
// be opened, the writes do nothing and the result is false.
bool WriteManifest(const std::string& path, const char* title, const std::vector<std::string>& names) {
    std::ofstream manifest(path);
    manifest << "# " << title << "\n";
    for (const std::string& name : names) manifest << name << ".png\n";
    return bool(manifest);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rinto-effects-gen EFFECTS_DIR SD_DIR\n");
        return 2;
    }
    const std::string effects = std::string(argv[1]) + "/";
    const std::string sd = std::string(argv[2]) + "/";
    if (!host::Files::CreateDirectories(effects) || !host::Files::CreateDirectories(sd)) {
        std::fprintf(stderr, "rinto-effects-gen: cannot create %s or %s\n", effects.c_str(), sd.c_str());
        return 1;
    }
    std::vector<std::string> names;
    bool ok = true;
    // After a failure ok stays false and the short circuit skips further saves. Names are still
    // collected, but the manifests are skipped as well, so none is written for an incomplete set.
    auto save = [&](const std::string& dir, const std::string& name, const host::PngImage& image) {
        ok = ok && image.Save(dir + name + ".png");
        names.push_back(name);
    };
    for (int f = 0; f < 4; ++f) {
        save(effects, "hitodama_0" + std::to_string(f),
             Draw(
                 128, 128, [f](float x, float y) { return Wisp(f, x, y); }, Transparent::kKeepTint));
    }
    // The first two streaks start and end 10 pixels outside the 480 x 272 picture, which hides
    // their faded ends; the third lies within it.
    const struct {
        const char* prefix;
        int frames;
        Slash slash;
    } slashes[] = {
        {"sword_v", 5, {300, -10, 190, 282, 26}},
        {"sword_h", 5, {-10, 110, 490, 160, -22}},
        {"sword_s", 3, {440, 10, 40, 262, 30}},
    };
    for (const auto& s : slashes) {
        for (int f = 0; f < s.frames; ++f) {
            save(effects, s.prefix + std::string("0") + std::to_string(f),
                 Draw(
                     480, 272, [&](float x, float y) { return SlashFrame(s.slash, f, s.frames, x, y); },
                     Transparent::kKeepTint));
        }
    }
    save(effects, "noise", Draw(256, 256, FilmNoise, Transparent::kKeepTint));
    save(effects, "kirakira", Draw(64, 64, Sparkle, Transparent::kKeepTint));
    save(effects, "sakura", Draw(64, 256, Sheet, Transparent::kKeepTint));
    ok = ok && WriteManifest(effects + "effects.txt", "The effect atlas: animations and weather.", names);

    // The list is shared by both atlases; without this the second manifest would name the effect
    // sprites too.
    names.clear();
    for (const SdFrame& frame : SdFrames()) {
        save(sd, frame.name,
             Draw(
                 230, 288, [&](float x, float y) { return Character(*frame.look, frame.pose, x, y); },
                 Transparent::kKeepTint));
    }
    ok = ok && WriteManifest(sd + "sdtex.txt", "The small-character atlas.", names);
    return ok ? 0 : 1;
}
