/*
 * Computes the sparkles from time_ alone: index and time give age, and age gives height, turn and
 * fade, so no state is kept per sparkle. Update runs the clock until kLength, and done_ then stops
 * both clock and drawing.
 */
#include "layers/KirakiraLayer.h"

#include "graphics/TXA4.h"

namespace rinto {
namespace {

constexpr float kTwoPi = 6.28318f;

// Ages 1 ... 39 are drawn.
bool IsAlive(int age) {
    return age >= 1 && age <= 39;
}

// Climbs to 0.9 at age 9, holds 1 from 10 to 30, then falls from 0.9 at 31 to 0.1 at 39.
float Fade(int age) {
    if (age <= 9) return float(age) * 0.1f;
    if (age <= 30) return 1.0f;
    return float(40 - age) * 0.1f;
}

// Sparkle 5 at time 30 has age 20. The cast truncates toward zero, so a sparkle about to be born
// has age 0 and is not drawn.
int Age(float time, int sparkle) {
    return int(time - float(2 * sparkle));
}

}  // namespace

KirakiraLayer::KirakiraLayer(const Layer* previous) : AnimationLayer(previous) {
    if (auto* sparkles = dynamic_cast<const KirakiraLayer*>(previous)) {
        time_ = sparkles->time_;
        done_ = sparkles->done_;
    }
}

std::unique_ptr<Layer> KirakiraLayer::Clone() const {
    return std::make_unique<KirakiraLayer>(this);
}

void KirakiraLayer::Skip() {
    AnimationLayer::Skip();
    done_ = true;
}

void KirakiraLayer::Update(float frames) {
    AnimationLayer::Update(frames);
    if (done_) return;
    time_ += frames;
    // The last sparkle, 39, is born at 78 and gone at 118, so the end cuts nothing off.
    if (time_ >= kLength) done_ = true;
}

int KirakiraLayer::CountSprites() const {
    if (done_) return 0;
    int count = 0;
    for (int i = 0; i < kSparkles; ++i) count += IsAlive(Age(time_, i)) ? 2 : 0;
    return count;
}

void KirakiraLayer::BuildBatch() {
    batch_.Clear();
    for (int i = 0; i < kSparkles; ++i) {
        const int age = Age(time_, i);
        if (!IsAlive(age)) continue;
        const float fade = Fade(age);
        const int zigzag = 24 * i;
        // Folds the sweep back: sparkle 0 lies at x = -480, sparkle 20 at 480, and sparkle 30,
        // folded from 720 to 240, at 0.
        const int folded = zigzag >= 480 ? 960 - zigzag : zigzag;
        const float x = float(folded - 240) * 2.0f;
        const float y = float(44 - 2 * age) * 2.0f;
        const float turns = float(age) * 800.0f / 65536.0f;
        const float scale = 0.7f * fade;
        const Matrix scaling = Matrix::Scaling(scale, scale, 1.0f);
        const SpriteBatch::Quad quad = {-32.0f, -32.0f, 32.0f, 32.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        batch_.Add(scaling.Mul(Matrix::RotationZ(turns * kTwoPi)).Mul(Matrix::Translation(x, y, 0.0f)), quad,
                   fade);
        // The twin sits at -x and turns the other way, starting from a quarter turn.
        batch_.Add(
            scaling.Mul(Matrix::RotationZ((0.25f - turns) * kTwoPi)).Mul(Matrix::Translation(-x, y, 0.0f)),
            quad, fade);
    }
}

void KirakiraLayer::Render(const RenderParam& parent, int order, bool opaquePass) {
    if (done_) return;
    Matrix wvp;
    if (!BeginDraw(parent, order, opaquePass, true, &wvp)) return;
    BuildBatch();
    batch_.Draw(SpriteBatch::FindTexture(g_effectTex.get(), "kirakira"), wvp, GetColor(), GetBlend(),
                GetFilter(), GetFilterParam());
    EndMask();
}

}  // namespace rinto
