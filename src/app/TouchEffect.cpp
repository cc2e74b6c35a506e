/*
 * Turns taps and drags into short-lived animations and draws them as textured quads. Update
 * advances and expires the entries of taps_ and drags_ and then runs the recogniser, whose
 * callbacks OnTap and OnScroll append new ones; Render only reads the two lists. The random
 * variation is drawn when an entry is made, so its later course depends only on the frame deltas.
 */
#include "app/TouchEffect.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "app/Pad.h"
#include "base/Matrix.h"
#include "base/RunSeed.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/FrameStats.h"
#include "host/Log.h"

namespace rinto {

std::unique_ptr<TouchEffect> g_touchEffect;

void SetTouchEffectEnabled(bool enabled) {
    if (g_touchEffect) g_touchEffect->SetEnabled(enabled);
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRingSize = 160;
constexpr float kPetalSize = 40;
constexpr float kDragSize = 32;
constexpr int kPetalFrames = 5;
// A tap is over when its second ring clock reaches this (36 frames).
constexpr float kTapEnd = 3;
// Sums of many 0.1 steps fall short of the exact value by a few ulps.
constexpr float kClockSlack = 1e-4f;

struct Vertex {
    float x, y, u, v;
};

// One quad of size w x h centred on the origin, moved by `world`, with `alpha` on white.
void DrawQuad(const Matrix& world, const Matrix& projection, float w, float h, float u0, float u1,
              float alpha) {
    const Vertex strip[4] = {
        {-w / 2, -h / 2, u0, 0}, {w / 2, -h / 2, u1, 0}, {-w / 2, h / 2, u0, 1}, {w / 2, h / 2, u1, 1}};
    // World first, then projection. Shader, blend mode and texture must already be set; this
    // changes only the matrix, the colour and the vertices.
    Shaders::SetWVP(world.Mul(projection));
    glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR), 1, 1, 1, alpha);
    Shaders::SetVertexArray(strip);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

float RingAlpha(float c) {
    if (c <= 0.5f) return 2 * c;
    if (c <= 1) return 1;
    return 2 - c;
}

}  // namespace

TouchEffect::TouchEffect() : TouchEffect(RunSeed::Draw()) {}

TouchEffect::TouchEffect(uint32_t seed) : recognizer_(this), random_(seed) {}

float TouchEffect::Random() {
    // 24 bits: exactly representable, never 1.
    return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
}

bool TouchEffect::OnBegin(GestureRecognizer*, int, int) {
    return true;
}
// Only OnTap and OnScroll add decoration; these gestures leave nothing on screen.
void TouchEffect::OnEnd(GestureRecognizer*) {}
void TouchEffect::OnShowPress(GestureRecognizer*, int, int) {}
void TouchEffect::OnLongPress(GestureRecognizer*, int, int) {}
void TouchEffect::OnFling(GestureRecognizer*, int, int) {}
void TouchEffect::OnCancel(GestureRecognizer*) {}

void TouchEffect::OnTap(GestureRecognizer*, int x, int y) {
    if (!enabled_) return;
    // The order of the draws is part of the result: a tap takes 21 numbers, one here and four per
    // petal, and a changed order or count alters everything that follows from the same seed.
    const float a0 = 360 * Random();
    TapInfo tap = {};
    tap.x = static_cast<float>(x);
    tap.y = static_cast<float>(y);
    tap.ring0 = 0;
    // At 0.1 per frame the second ring appears 6 frames after the first.
    tap.ring1 = -0.6f;
    for (int i = 0; i < 5; ++i) {
        Petal& petal = tap.petals[i];
        petal.kind = i & 1;
        float d = 30 * Random();
        float startRadius;
        float endRadius;
        // Even petals appear 10 to 12 frames after the tap and aim for a radius of 75 to 115; odd
        // ones are half as large again, appear within 2 frames and aim for 95 to 135.
        if (petal.kind == 0) {
            d += 60;
            startRadius = d * 0.25f;
            endRadius = d + 10 * Random() + 15;
            petal.scale = 1;
            petal.delay = 0.2f * Random() - 1.2f;
        } else {
            d += 80;
            startRadius = d * 0.25f;
            endRadius = 10 * Random() + 15 + d;
            petal.scale = 1.5f;
            petal.delay = 0.2f * Random() - 0.2f;
        }
        petal.angle = Random();
        const float turn = (a0 + 72.0f * static_cast<float>(i)) * kPi / 180;
        petal.startX = startRadius * std::cos(turn);
        petal.startY = startRadius * std::sin(turn);
        petal.endX = endRadius * std::cos(turn);
        petal.endY = endRadius * std::sin(turn);
    }
    taps_.push_back(tap);
}

void TouchEffect::OnScroll(GestureRecognizer*, int x0, int y0, int x1, int y1) {
    if (!enabled_) return;
    // Signed, so that the distance from the initial -10 is large enough for the first scroll to
    // add a particle even at frame 0.
    const int frame = static_cast<int>(Pad::GetFrame());
    const float moved = std::hypot(static_cast<float>(x1 - x0), static_cast<float>(y1 - y0));
    if (moved < kDragDistance && frame - lastDragFrame_ < kDragFrames) return;
    DragInfo drag;
    drag.x = static_cast<float>(x0) + 40 * Random() - 20;
    drag.y = static_cast<float>(y0) + 40 * Random() - 20;
    drag.vx = 9 * (2 * Random() - 1);
    drag.vy = 9 * (2 * Random() - 1);
    drag.aspect = 0.9f * Random() + 0.1f;
    drag.angle = 2 * Random() - 1;
    // A scale of 0.04 to 0.8, to which growth adds about 1 in total: 0.2 per frame, shrinking by a
    // fifth each frame, sums to 0.2 / (1 - 0.8).
    drag.size = 0.2f * (3.8f * Random() + 0.2f);
    drag.growth = 0.2f;
    drag.age = 0;
    drags_.push_back(drag);
    lastDragFrame_ = frame;
}

void TouchEffect::Update(float frames) {
    for (TapInfo& tap : taps_) {
        tap.ring0 += 0.1f * frames;
        tap.ring1 += 0.1f * frames;
        for (Petal& petal : tap.petals) petal.delay += 0.1f * frames;
        tap.spare += frames / 30;
    }
    taps_.erase(std::remove_if(taps_.begin(), taps_.end(),
                               [](const TapInfo& tap) { return tap.ring1 >= kTapEnd - kClockSlack; }),
                taps_.end());

    // Powers of the delta make one step of 2 frames damp the speed as much as two steps of 1: 0.9
    // squared is 0.81.
    const float damping = std::pow(0.9f, frames);
    const float slowing = std::pow(0.8f, frames);
    for (DragInfo& drag : drags_) {
        // This is 0.025 per frame, so a particle lasts about 40 frames.
        drag.age += 1.5f * frames / 60;
        drag.x += drag.vx * frames;
        drag.y += drag.vy * frames;
        drag.vx *= damping;
        drag.vy *= damping;
        drag.size += drag.growth * frames;
        drag.growth *= slowing;
    }
    drags_.erase(
        std::remove_if(drags_.begin(), drags_.end(), [](const DragInfo& drag) { return drag.age > 1; }),
        drags_.end());

    // Last, so that entries added by the callbacks are first drawn with their starting clocks and
    // neither list grows while a loop above walks it.
    recognizer_.Update();
}

void TouchEffect::Render(unsigned /*frameTexture*/) {
    if (!g_sysTex || (taps_.empty() && drags_.empty())) return;
    const unsigned ring = g_sysTex->GetTextureByName("touch");
    const unsigned petal = g_sysTex->GetTextureByName("sakura");
    const unsigned particle = g_sysTex->GetTextureByName("drag");
    // Texture 0 would sample as opaque black; a missing sprite draws nothing instead.
    if ((ring == 0 || petal == 0 || particle == 0) && !missingLogged_) {
        host::Log("TouchEffect : sprite \"%s\" missing in the system atlas", ring == 0    ? "touch"
                                                                             : petal == 0 ? "sakura"
                                                                                          : "drag");
        missingLogged_ = true;
    }

    DisableDepthStencil();
    SetCullingMode(0);
    // Bottom 1080 and top 0 make y grow downwards, so the stored positions go in unconverted.
    const Matrix projection = Matrix::OrthoOffCenter(0, 1920, 1080, 0, -1, 1);
    Shaders::SetShaderAndWVP(Shaders::SHADER_LAYER_NORMAL, projection);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);

    for (const TapInfo& tap : taps_) {
        if (ring != 0) {
            Shaders::SetTexture2D(0, ring);
            for (float c : {tap.ring0, tap.ring1}) {
                if (c < 0 || c >= 2) continue;
                DrawQuad(Matrix::Scaling(c, c, 1).Mul(Matrix::Translation(tap.x, tap.y, 0)), projection,
                         kRingSize, kRingSize, 0, 1, RingAlpha(c));
            }
        }
        if (petal == 0) continue;
        Shaders::SetTexture2D(0, petal);
        // The petals fade while the second ring clock goes from 2 to 3, the tap's last 10 frames:
        // at 2.5 they are at half strength.
        const float fade = tap.ring1 < 2 ? 1 : std::max(0.0f, kTapEnd - tap.ring1);
        for (const Petal& p : tap.petals) {
            const float t = p.delay;
            if (t < 0) continue;
            // The sprite is a strip of five pictures, each shown for 2 frames: t = 0.5 picks
            // picture 2, with u from 0.4 to 0.6. From t = 1 the last picture stays.
            const int frame =
                t >= 1 ? kPetalFrames - 1 : std::min(kPetalFrames - 1, static_cast<int>(t / 0.2f));
            const float u0 = static_cast<float>(frame) / kPetalFrames;
            const float scale = std::min(t, 1.0f) * p.scale;
            // The end point is reached at t = 2.5 and then passed: at t = 3 a petal has gone 1.2
            // times the way from start to end.
            const float x = tap.x + p.startX + 0.4f * t * (p.endX - p.startX);
            const float y = tap.y + p.startY + 0.4f * t * (p.endY - p.startY);
            // Scale, then turn, then move, so that the petal turns about its own centre and not
            // about the screen's origin.
            const Matrix world = Matrix::Scaling(scale, scale, 1)
                                     .Mul(Matrix::RotationZ(p.angle * kPi))
                                     .Mul(Matrix::Translation(x, y, 0));
            const float alpha = (t < 0.5f ? 2 * t : 1) * fade;
            DrawQuad(world, projection, kPetalSize, kPetalSize, u0, u0 + 1.0f / kPetalFrames, alpha);
        }
    }

    if (particle != 0) {
        Shaders::SetTexture2D(0, particle);
        for (const DragInfo& drag : drags_) {
            const Matrix world = Matrix::Scaling(drag.size * drag.aspect, drag.size, 1)
                                     .Mul(Matrix::RotationZ(drag.angle * kPi))
                                     .Mul(Matrix::Translation(drag.x, drag.y, 0));
            // Opaque up to age 0.6, then down to 0 at age 1; 0.8 gives 0.5.
            const float alpha = drag.age < 0.6f ? 1 : (1 - drag.age) * 2.5f;
            DrawQuad(world, projection, kDragSize, kDragSize, 0, 1, alpha);
        }
    }
}

}  // namespace rinto
