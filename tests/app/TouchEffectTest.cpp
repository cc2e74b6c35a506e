/*
 * Scripted touches are fed through the pad into a TouchEffect, and the taps and drag particles it
 * records are checked for count, position, timing and lifetime. One fixture looks at the recorded
 * data alone, stepping the pad and then the effect once per frame. The other also needs a GL
 * context: it loads small plain-colour atlases into the global g_sysTex, draws the effect into an
 * offscreen target and probes the pixels. That global outlives a single test, so the render
 * fixture clears it after each one.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TXAWriter.h"
#include "TouchFixture.h"
#include "app/TouchEffect.h"
#include "base/Matrix.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "support/GLTest.h"

namespace rinto::test {
namespace {

using Phase = host::TouchPhase;

class TouchEffectTest : public TouchFixture {
protected:
    void SetUp() override {
        TouchFixture::SetUp();
        effect_ = std::make_unique<TouchEffect>(1234u);
    }
    // One application frame: the pad, then the effect (which runs its recogniser).
    void Step(float frames = 1) {
        // The clock and the pad must move first, so that the effect sees this frame's touch and
        // not the previous one. One frame is 16.67 ms, and a step of 0.5 is 8.33 ms.
        Frame(frames * 1000.0 / 60.0);
        effect_->Update(frames);
    }
    // Press and release each get a frame of their own, because the pad reads the last touch at a
    // frame and a press followed at once by a release would be hidden by it.
    void Tap(int x, int y) {
        Touch(Phase::Began, x, y);
        Step();
        Touch(Phase::Ended, x, y);
        Step();
    }
    // A drag of `frames` frames moving `speed` units to the right each frame.
    void Drag(int x, int y, int frames, int speed) {
        // The press and the release take a step each, so a drag lasts frames + 2 steps. With 8
        // frames at speed 12 the finger ends 96 units to the right after ten steps, and the
        // release repeats the last position.
        Touch(Phase::Began, x, y);
        Step();
        for (int i = 1; i <= frames; ++i) {
            Touch(Phase::Moved, x + i * speed, y);
            Step();
        }
        Touch(Phase::Ended, x + frames * speed, y);
        Step();
    }

    std::unique_ptr<TouchEffect> effect_;
};

TEST_F(TouchEffectTest, TapMakesARingAndFivePetalsAroundIt) {
    Tap(600, 400);
    ASSERT_EQ(effect_->GetTaps().size(), 1u);
    const TouchEffect::TapInfo& tap = effect_->GetTaps()[0];
    EXPECT_EQ(tap.x, 600);
    EXPECT_EQ(tap.y, 400);
    // One update ran after the tap was added: nothing, the tap comes from inside it.
    EXPECT_FLOAT_EQ(tap.ring0, 0);
    // The negative start holds the second ring 0.6 behind the first.
    EXPECT_FLOAT_EQ(tap.ring1, -0.6f);
    float firstAngle = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TouchEffect::Petal& p = tap.petals[i];
        // The kinds alternate 0, 1, 0, 1, 0, which gives three petals of kind 0 and two of kind 1,
        // each with its own ranges below.
        EXPECT_EQ(p.kind, i & 1);
        const float start = std::hypot(p.startX, p.startY);
        const float end = std::hypot(p.endX, p.endY);
        // A petal starts at a quarter of its distance d and ends 15 to 25 units beyond d. With d =
        // 60 it starts 15 units from the centre and ends between 75 and 85. The small tolerances
        // absorb the rounding of hypot and of the multiplication.
        const float d = start * 4;
        if (p.kind == 0) {
            EXPECT_GE(d, 60 - 1e-3f);
            EXPECT_LT(d, 90 + 1e-3f);
            EXPECT_FLOAT_EQ(p.scale, 1);
            EXPECT_GE(p.delay, -1.2f);
            EXPECT_LT(p.delay, -1.0f);
        } else {
            EXPECT_GE(d, 80 - 1e-3f);
            EXPECT_LT(d, 110 + 1e-3f);
            EXPECT_FLOAT_EQ(p.scale, 1.5f);
            EXPECT_GE(p.delay, -0.2f);
            EXPECT_LT(p.delay, 0.0f);
        }
        EXPECT_GE(end - d, 15 - 1e-3f);
        EXPECT_LT(end - d, 25 + 1e-3f);
        EXPECT_GE(p.angle, 0);
        EXPECT_LT(p.angle, 1);
        // Start and end lie on one ray; the rays are 72 degrees apart.
        EXPECT_NEAR(std::atan2(p.startY, p.startX), std::atan2(p.endY, p.endX), 1e-4);
        const float angle = std::atan2(p.startY, p.startX) * 180 / 3.14159265f;
        if (i == 0) firstAngle = angle;
        // The remainder folds whole turns away, since atan2 jumps from 180 to -180 degrees. If the
        // first petal lies at 0, the fourth is due at 216 but reads -144; the difference of -360
        // folds to 0.
        EXPECT_NEAR(std::remainder(angle - firstAngle - 72.0f * i, 360.0f), 0, 1e-2);
    }
}

TEST_F(TouchEffectTest, TapLastsThirtySixFramesWhateverTheSteps) {
    for (float frames : {1.0f, 0.5f, 4.0f}) {
        SCOPED_TRACE(frames);
        // Each case needs a new effect and a new pad. The old driver has to go first: SetUp alone
        // would build the new one, which initialises the pad, before destroying the old one, which
        // finalises it again.
        TearDown();
        SetUp();
        Tap(100, 100);
        // This gives 36, 72 and 9 steps. The tap must survive all but the last of them, so both
        // ends of its life are pinned to the exact step.
        const int steps = static_cast<int>(std::round(36 / frames));
        for (int i = 0; i < steps - 1; ++i) Step(frames);
        EXPECT_EQ(effect_->GetTaps().size(), 1u);
        Step(frames);
        EXPECT_TRUE(effect_->GetTaps().empty());
    }
}

// Counting at the end works because even the longest trail case takes 31 steps, fewer than the
// forty frames a particle lives, so none has aged out yet.
TEST_F(TouchEffectTest, DragTrailIsSpacedByDistanceOrFrames) {
    struct Case {
        const char* what;
        int frames;
        int speed;
        size_t particles;
        bool tap;
    } cases[] = {
        // The first move stays inside the tap slop; from then on every frame scrolls.
        {"fast: one a frame", 8, 12, 7, false},
        // The slop is left at 18 units (frame 9), then frames 19 and 29 add one.
        {"slow: one every ten frames", 29, 2, 3, false},
        {"slow, ending before the tenth frame", 28, 2, 2, false},
        {"still: a tap, no trail", 30, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Drag(500, 500, c.frames, c.speed);
        // A gesture that left the slop must not count as a tap when it is released, and one that
        // stayed inside must leave a tap and no particles.
        EXPECT_EQ(effect_->GetTaps().size(), c.tap ? 1u : 0u);
        EXPECT_EQ(effect_->GetDrags().size(), c.particles);
        for (const TouchEffect::DragInfo& drag : effect_->GetDrags()) {
            EXPECT_GE(drag.aspect, 0.1f);
            EXPECT_LE(drag.aspect, 1.0f);
            EXPECT_LE(std::abs(drag.angle), 1.0f);
            EXPECT_NEAR(drag.y, 500, 20 + 9 * 10);
        }
    }
}

TEST_F(TouchEffectTest, ParticlesAgeOutAfterFortyFrames) {
    Touch(Phase::Began, 500, 500);
    Step();
    // A single move of 20 units leaves the tap slop at once and adds one particle. The finger then
    // rests, so no second particle disturbs the count.
    Touch(Phase::Moved, 520, 500);
    Step();
    ASSERT_EQ(effect_->GetDrags().size(), 1u);
    // This is a copy, because the steps below change the particle in place and the starting values
    // are needed for comparison.
    const TouchEffect::DragInfo first = effect_->GetDrags()[0];
    // Each frame ages a particle by 1/40.
    for (int i = 0; i < 38; ++i) Step();
    ASSERT_EQ(effect_->GetDrags().size(), 1u);
    const TouchEffect::DragInfo& later = effect_->GetDrags()[0];
    // The particle was created at age 0, and 38 steps of 1/40 make 0.95.
    EXPECT_NEAR(later.age, 0.95f, 1e-4f);
    EXPECT_NEAR(later.size, first.size + 1.0f, 0.01f) << "growth adds about 1 over the life";
    // The speed shrinks to 0.9 of itself each frame, so the path is the geometric sum 1 + 0.9 +
    // 0.81 + ... over 38 terms, about 9.82 times the first velocity.
    EXPECT_NEAR(std::hypot(later.x - first.x, later.y - first.y),
                std::hypot(first.vx, first.vy) * (1 - std::pow(0.9f, 38.0f)) / 0.1f, 0.5f);
    // These bring the total to 41 steps, one more than the nominal life, so that rounding in the
    // summed ages cannot keep the particle alive.
    Step();
    Step();
    Step();
    EXPECT_TRUE(effect_->GetDrags().empty());
}

TEST_F(TouchEffectTest, DisabledAddsNothingButLetsTheShowFinish) {
    Tap(100, 100);
    Drag(300, 300, 4, 15);
    const size_t drags = effect_->GetDrags().size();
    ASSERT_EQ(effect_->GetTaps().size(), 1u);
    ASSERT_GT(drags, 0u);

    // SetTouchEffectEnabled acts on the global effect, so the fixture lends its own for the call
    // and takes it back before Step uses effect_ again.
    g_touchEffect = std::move(effect_);
    SetTouchEffectEnabled(false);
    effect_ = std::move(g_touchEffect);
    EXPECT_FALSE(effect_->IsEnabled());
    const float ring = effect_->GetTaps()[0].ring0;
    Tap(700, 700);
    Drag(900, 300, 4, 15);
    EXPECT_EQ(effect_->GetTaps().size(), 1u);
    // The count may fall but not rise, as older particles can age out during the eight steps taken
    // since.
    EXPECT_LE(effect_->GetDrags().size(), drags);
    EXPECT_GT(effect_->GetTaps()[0].ring0, ring);
    // Forty steps outlast both the 36 frames of a tap and the forty of a particle, so whatever was
    // showing when the effect was disabled has run its course.
    for (int i = 0; i < 40; ++i) Step();
    EXPECT_TRUE(effect_->GetTaps().empty());
    EXPECT_TRUE(effect_->GetDrags().empty());

    effect_->SetEnabled(true);
    Tap(10, 10);
    EXPECT_EQ(effect_->GetTaps().size(), 1u);
}

// The effect drawn into a quarter-size target; the system atlas holds plain colour sprites.
class TouchEffectRenderTest : public GLTest {
protected:
    // The shaders need the GL context that the base class sets up, so they are initialised after
    // it and finalised before it goes.
    static void SetUpTestSuite() {
        GLTest::SetUpTestSuite();
        ASSERT_TRUE(Shaders::Initialize());
    }
    static void TearDownTestSuite() {
        Shaders::Finalize();
        GLTest::TearDownTestSuite();
    }
    // Dropping the atlas here means each test starts without one, which the "no atlas" pass below
    // relies on.
    void TearDown() override { g_sysTex.reset(); }

    static tool::TXAWriter::Sprite Solid(const char* name, uint32_t w, uint32_t h, uint32_t rgba) {
        tool::TXAWriter::Sprite sprite{name, w, h, {}};
        for (uint32_t i = 0; i < w * h; ++i) {
            // The bytes are taken from the highest down, so 0xFF0000FF becomes FF, 00, 00, FF:
            // opaque red.
            for (int shift : {24, 16, 8, 0}) sprite.rgba.push_back(uint8_t(rgba >> shift));
        }
        return sprite;
    }
    static void LoadAtlas(std::vector<tool::TXAWriter::Sprite> sprites) {
        std::vector<uint8_t> bytes;
        std::string error;
        // ASSERT_TRUE can only return from a void function. If the build fails, g_sysTex keeps its
        // former value and the failure is recorded with the writer's message.
        ASSERT_TRUE(tool::TXAWriter::Build(sprites, {}, &bytes, &error)) << error;
        g_sysTex = std::make_unique<TXA4>(bytes.data(), unsigned(bytes.size()));
    }

    // Renders into a 480 x 270 target and returns it top row first as 0xAARRGGBB.
    std::vector<uint32_t> Render(TouchEffect& effect) {
        RenderTexture target(480, 270);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.GetTexture(), 0);
        glViewport(0, 0, 480, 270);
        // Opaque black is the background, so a pixel nothing was drawn on reads 0xFF000000.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        effect.Render(0);
        std::vector<uint32_t> pixels = ReadPixels(0, 0, 480, 270);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, float logicalX, float logicalY) {
        // Logical units run to 1920 x 1080, four to a pixel each way. The centre (960, 540) is
        // column 240 of row 135, index 65040. Coordinates must stay inside that area, as nothing
        // checks them here.
        return pixels[size_t(logicalY / 4) * 480 + size_t(logicalX / 4)];
    }
    static bool Any(const std::vector<uint32_t>& pixels, uint32_t rgbMask) {
        for (uint32_t p : pixels) {
            // All 24 colour bits must match exactly and alpha is ignored, so a shade dimmed by
            // blending does not count.
            if ((p & 0xFFFFFF) == rgbMask) return true;
        }
        return false;
    }

    TouchDriver pad_;
};

TEST_F(TouchEffectRenderTest, RingPetalsAndTrailShowWhereTheyShould) {
    // Each sprite has a pure colour of its own, so a pixel tells which part of the effect drew it:
    // red the rings, green the petals, blue the trail.
    LoadAtlas({Solid("touch", 16, 16, 0xFF0000FF), Solid("sakura", 40, 8, 0x00FF00FF),
               Solid("drag", 8, 8, 0x0000FFFF)});
    TouchEffect effect(99u);
    auto step = [&] {
        pad_.Frame(16);
        effect.Update(1);
    };
    pad_.Touch(Phase::Began, 960, 540);
    step();
    pad_.Touch(Phase::Ended, 960, 540);
    step();
    for (int i = 0; i < 9; ++i) step();  // ring 0 at 0.9 of its size

    std::vector<uint32_t> pixels = Render(effect);
    EXPECT_EQ(At(pixels, 960, 540) & 0xFFFFFF, 0xFF0000u) << std::hex << At(pixels, 960, 540);
    EXPECT_EQ(At(pixels, 960 + 60, 540) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(At(pixels, 960 + 90, 540) & 0xFFFFFF, 0u) << "outside the ring";
    EXPECT_EQ(At(pixels, 100, 100) & 0xFFFFFF, 0u);
    EXPECT_TRUE(Any(pixels, 0x00FF00)) << "the odd petals are out by now";
    EXPECT_FALSE(Any(pixels, 0x0000FF));

    pad_.Touch(Phase::Began, 200, 800);
    step();
    // Each move covers 30 units, so the very first one already leaves the tap slop. The finger is
    // not released before drawing.
    for (int i = 1; i <= 5; ++i) {
        pad_.Touch(Phase::Moved, 200 + 30 * i, 800);
        step();
    }
    pixels = Render(effect);
    EXPECT_TRUE(Any(pixels, 0x0000FF)) << "the trail";
    EXPECT_EQ(At(pixels, 1800, 100) & 0xFFFFFF, 0u);
}

TEST_F(TouchEffectRenderTest, MissingSpritesOrAtlasDrawNothing) {
    TouchEffect effect(5u);
    pad_.Touch(Phase::Began, 960, 540);
    pad_.Frame(16);
    effect.Update(1);
    pad_.Touch(Phase::Ended, 960, 540);
    pad_.Frame(16);
    effect.Update(1);
    // The effect alone is stepped on, which brings the tap to an age where it would be visible if
    // its sprites were there.
    for (int i = 0; i < 10; ++i) effect.Update(1);
    ASSERT_FALSE(effect.GetTaps().empty());

    // The order matters: the pass without an atlas has to come before LoadAtlas sets the global.
    for (bool atlas : {false, true}) {
        SCOPED_TRACE(atlas ? "atlas without the sprites" : "no atlas");
        if (atlas) LoadAtlas({Solid("other", 4, 4, 0xFFFFFFFF)});
        const std::vector<uint32_t> pixels = Render(effect);
        // White is the colour of the one sprite in that atlas, so this would catch the effect
        // falling back to an unrelated sprite.
        EXPECT_FALSE(Any(pixels, 0xFFFFFF));
        EXPECT_EQ(At(pixels, 960, 540), 0xFF000000u);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
}  // namespace rinto::test
