// The blur and wavering effects: their weights and grid, what they leave bound, and what they
// draw of the layers behind them inside a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "LayerFixture.h"
#include "host/FrameStats.h"
#include "layers/BlurEffectLayer.h"
#include "layers/LayerGroup.h"
#include "layers/UrurunEffectLayer.h"

namespace rinto::test {
namespace {

// Reset takes effect at once, so the tests can read the result without an update in between.
void Set(Layer& layer, int property, float value) {
    layer.GetProperty(property)->Reset(value);
}

// Draws a group's children into the bound target as a page would be drawn.
void RenderGroup(LayerGroup& group) {
    // PreRender draws the children into whatever target is bound, so callers read the pixels back
    // directly afterwards.
    group.PreRender(nullptr, nullptr, Layer::RenderParam());
}

class EffectLayerTest : public LayerFixture {};

// The amounts include negative, huge and NaN values, because a single non-finite weight would
// spoil every pixel of the blur. The first two weights are each used for a pair of taps, so twice
// their sum must be 1 to keep the brightness; the other two entries stay 0.
TEST_F(EffectLayerTest, BlurWeightsAreFiniteAndSumToOneForEveryAmount) {
    BlurEffectLayer blur(nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float amount : {0.0f, 0.9f, 1.0f, 12.0f, 500.0f, 1000.0f, 1e6f, 1e30f, -5.0f, nan}) {
        SCOPED_TRACE(amount);
        Set(blur, Layer::PROP_BLUR, amount);
        blur.UpdateWeights();
        const float* w = blur.GetWeights();
        ASSERT_TRUE(std::isfinite(w[0]) && std::isfinite(w[1]));
        EXPECT_NEAR(2.0f * (w[0] + w[1]), 1.0f, 1e-6f);
        // The inner taps must weigh at least as much as the outer ones, or the blur would show a
        // dip in its middle.
        EXPECT_GE(w[0], w[1]);
        EXPECT_GE(w[1], 0.0f);
        EXPECT_EQ(w[2], 0.0f);
        EXPECT_EQ(w[3], 0.0f);
    }
    // No blur puts everything on the inner taps; sigma 1 makes the outer ones e^-1 of them.
    Set(blur, Layer::PROP_BLUR, 0.0f);
    blur.UpdateWeights();
    EXPECT_EQ(blur.GetWeights()[1], 0.0f);
    Set(blur, Layer::PROP_BLUR, 1000.0f);
    blur.UpdateWeights();
    // With the sum fixed, this ratio gives about 0.366 for the inner weight and 0.134 for the
    // outer.
    EXPECT_NEAR(blur.GetWeights()[1] / blur.GetWeights()[0], std::exp(-1.0f), 1e-6f);
}

TEST_F(EffectLayerTest, BlurWorkIsHalfTheFrameAndSharedByClonesAndSuccessors) {
    BlurEffectLayer blur(nullptr);
    Set(blur, Layer::PROP_BLUR, 3000.0f);
    blur.UpdateWeights();
    // The checks below dereference the work, so a null pointer has to end the test.
    ASSERT_NE(blur.GetWork(), nullptr);
    EXPECT_EQ(blur.GetWork()->source.GetWidth(), 480u);
    EXPECT_EQ(blur.GetWork()->source.GetHeight(), 270u);
    EXPECT_EQ(blur.GetWork()->blurred.GetWidth(), 480u);
    const std::unique_ptr<Layer> clone = blur.Clone();
    const BlurEffectLayer successor(&blur);
    // Compares addresses: clone and successor must use the very same textures, not copies of equal
    // size.
    EXPECT_EQ(dynamic_cast<BlurEffectLayer&>(*clone).GetWork(), blur.GetWork());
    EXPECT_EQ(successor.GetWork(), blur.GetWork());
    // The successor has not updated its weights itself, so equal values show that they were handed
    // over.
    EXPECT_EQ(successor.GetWeights()[1], blur.GetWeights()[1]);
}

TEST_F(EffectLayerTest, PreparingLeavesTheTargetAsItWas) {
    BlurEffectLayer blur(nullptr);
    UrurunEffectLayer ururun(1, nullptr, 3);
    SolidLayer behind(100, 100, 0xFF2040FF);
    // The casts give both list elements one type, which the loop needs to deduce the list.
    for (EffectLayer* effect : {static_cast<EffectLayer*>(&blur), static_cast<EffectLayer*>(&ururun)}) {
        SCOPED_TRACE(typeid(*effect).name());
        GLint framebuffer = 0;
        GLint viewport[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // Draws the layer behind into the effect's own textures, which means binding other targets
        // on the way. The caller goes on drawing afterwards, so the framebuffer, the viewport size
        // and the layers' static target size must all be put back.
        effect->PrepareTexture(Layer::RenderParam(), {&behind});
        GLint framebufferAfter = 0;
        GLint viewportAfter[4] = {};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebufferAfter);
        glGetIntegerv(GL_VIEWPORT, viewportAfter);
        EXPECT_EQ(framebufferAfter, framebuffer);
        EXPECT_EQ(viewportAfter[2], viewport[2]);
        EXPECT_EQ(viewportAfter[3], viewport[3]);
        // Layers take the target size from these statics and not from GL, so a stale value would
        // go unnoticed by the GL checks above.
        EXPECT_EQ(Layer::_targetWidth, unsigned(kTargetWidth));
        EXPECT_EQ(Layer::_targetHeight, unsigned(kTargetHeight));
    }
}

// A frame-sized target, so that the half-resolution work of the blur shows.
class BlurLineTest : public LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        frame_ = std::make_unique<RenderTexture>(960, 540);
        frameDepth_ = std::make_unique<DepthStencil>(960, 540);
        // Binding the target and setting the static size belong together; the base SetUp must come
        // first, as it prepares the GL state and its own smaller target.
        BindTarget(*frame_, frameDepth_.get());
        Layer::_targetWidth = 960;
        Layer::_targetHeight = 540;
    }

    // Red of row 270 at the given columns after drawing a white line two units wide at x = 0 ... 2
    // (one pixel of the half-size work) behind a blur of `amount`.
    std::vector<int> LineBehindBlur(float amount, std::initializer_list<int> columns) {
        LayerGroup group(false, nullptr);
        auto line = std::make_unique<SolidLayer>(2.0f, 540.0f, 0xFFFFFFFF);
        // The line is centred on its position, so x = 1 with a width of 2 covers 0 ... 2: columns
        // 480 and 481 of the frame, and exactly column 240 of the half-size work.
        Set(*line, Layer::PROP_X, 1.0f);
        auto blur = std::make_unique<BlurEffectLayer>(nullptr);
        Set(*blur, Layer::PROP_BLUR, amount);
        // Lower priorities are drawn later, so 500 puts the blur in front of the line, which keeps
        // its default.
        Set(*blur, Layer::PROP_PRIORITY, 500.0f);
        group.SetLayer(0, std::move(line));
        group.SetLayer(1, std::move(blur));
        RenderGroup(group);
        std::vector<int> reds;
        // The line is white, so one channel is enough to measure it.
        for (int x : columns) reds.push_back(int((ReadPixel(x, 270) >> 16) & 0xFF));
        return reds;
    }

    std::unique_ptr<RenderTexture> frame_;
    std::unique_ptr<DepthStencil> frameDepth_;
};

TEST_F(BlurLineTest, AStrongBlurSpreadsAndDimsAThinLine) {
    std::initializer_list<int> columns = {460, 461, 462, 463, 464, 465, 466, 467, 468, 469, 470,
                                          471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 481,
                                          482, 483, 484, 485, 486, 487, 488, 489, 490, 491, 492,
                                          493, 494, 495, 496, 497, 498, 499, 500};
    const std::vector<int> weak = LineBehindBlur(0.0f, columns);
    const std::vector<int> strong = LineBehindBlur(100000.0f, columns);
    auto peak = [](const std::vector<int>& reds) { return *std::max_element(reds.begin(), reds.end()); };
    // Counts the columns brighter than a threshold, as a measure of the line's width.
    auto lit = [](const std::vector<int>& reds, int above) {
        return std::count_if(reds.begin(), reds.end(), [above](int red) { return red > above; });
    };
    std::string trace;
    for (size_t i = 0; i < weak.size(); ++i)
        trace += std::to_string(weak[i]) + "/" + std::to_string(strong[i]) + " ";
    SCOPED_TRACE("weak/strong from column 460: " + trace);
    // The narrowest kernel still averages texel pairs, so even it softens the line a little.
    EXPECT_GT(peak(weak), 90);
    // The kernel keeps the total light, so spreading it over more columns has to lower the peak.
    // The product comes first in the integer arithmetic: a weak peak of 100 gives a limit of 66.
    EXPECT_LT(peak(strong), peak(weak) * 2 / 3);
    EXPECT_GT(peak(strong), 30);
    // At least three more columns than the weak blur must be brighter than 20.
    EXPECT_GT(lit(strong, 20), lit(weak, 20) + 2);
    // Five half-size texels wide at most: nothing further than 8 pixels from the line.
    EXPECT_EQ(strong.front(), 0);
    // Index 10 is column 470, ten pixels left of the line's first column.
    EXPECT_EQ(strong[size_t(470 - 460)], 0);
    EXPECT_EQ(strong.back(), 0);
}

TEST_F(EffectLayerTest, WaveringGridRepeatsForOneSeedAndItsCloneKeepsUp) {
    UrurunEffectLayer a(1, nullptr, 11);
    UrurunEffectLayer b(1, nullptr, 11);
    UrurunEffectLayer other(1, nullptr, 12);
    // Cloned before the first update, so the copy has to go through all ten steps in parallel with
    // the original.
    const std::unique_ptr<Layer> clone = a.Clone();
    auto& copy = dynamic_cast<UrurunEffectLayer&>(*clone);
    for (int i = 0; i < 10; ++i) {
        a.Update(1.0f);
        b.Update(1.0f);
        copy.Update(1.0f);
    }
    bool differs = false;
    for (int k = 0; k < UrurunEffectLayer::kRows; ++k) {
        for (int i = 0; i < UrurunEffectLayer::kColumns; ++i) {
            ASSERT_EQ(a.GetDisplacement(i, k).x, b.GetDisplacement(i, k).x);
            ASSERT_EQ(a.GetDisplacement(i, k).y, copy.GetDisplacement(i, k).y);
            // Different seeds may still agree at some points, so one differing target is enough.
            differs = differs || a.GetTarget(i, k).x != other.GetTarget(i, k).x;
        }
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(copy.GetPhase(), a.GetPhase());
}

// The phase starts at 112 and wraps at 140, which is seven rows of 20. Kind 1 gains 1 per frame:
// 112 + 30 = 142 becomes 2. Kinds 0 and 2 lose 0.5 per frame: 10 frames give 107, and 230 give 112
// - 115 = -3, which becomes 137.
TEST_F(EffectLayerTest, WaveringPointsFollowTargetsThatFlowOneRowPerTwentyPhase) {
    const struct {
        int kind;
        float frames;
        float phase;
        float limitX;  // targets stay within +-limitX
    } cases[] = {
        {1, 0.0f, 112.0f, 10.24f},  {1, 30.0f, 2.0f, 10.24f}, {0, 10.0f, 107.0f, 12.8f},
        {0, 230.0f, 137.0f, 12.8f}, {2, 1.0f, 111.5f, 12.8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " after " + std::to_string(c.frames));
        UrurunEffectLayer layer(c.kind, nullptr, 5);
        // The case with 0 frames makes no update, so it checks the starting phase and the targets
        // set up by the constructor.
        for (float t = 0.0f; t < c.frames; t += 1.0f) layer.Update(1.0f);
        EXPECT_FLOAT_EQ(layer.GetPhase(), c.phase);
        for (int k = 0; k < UrurunEffectLayer::kRows; ++k) {
            for (int i = 0; i < UrurunEffectLayer::kColumns; ++i) {
                ASSERT_LE(std::fabs(layer.GetTarget(i, k).x), c.limitX);
            }
        }
    }

    // One update moves every point 2.5 % of the way to its target.
    UrurunEffectLayer layer(1, nullptr, 5);
    layer.Update(1.0f);
    // A fresh layer starts undisplaced, so the first step is 2.5 % of the whole target: a target
    // of 10 gives 0.25. The target is read after the update because it moves with the phase.
    EXPECT_FLOAT_EQ(layer.GetDisplacement(3, 4).x, 0.025f * layer.GetTarget(3, 4).x);
    EXPECT_FLOAT_EQ(layer.GetDisplacement(3, 4).y, 0.025f * layer.GetTarget(3, 4).y);

    // Kind 1 at phase 2 reads row k's target where phase 22 reads row k - 1's.
    UrurunEffectLayer early(1, nullptr, 5);
    UrurunEffectLayer later(1, nullptr, 5);
    for (int t = 0; t < 30; ++t) early.Update(1.0f);
    // 50 updates bring the phase to 162 - 140 = 22, exactly one row of 20 past the 2 that 30
    // updates reach.
    for (int t = 0; t < 50; ++t) later.Update(1.0f);
    ASSERT_FLOAT_EQ(later.GetPhase(), 22.0f);
    // Starts at 1 because row 0 has no row k - 1 to compare with.
    for (int k = 1; k < UrurunEffectLayer::kRows; ++k) {
        EXPECT_EQ(later.GetTarget(6, k - 1).y, early.GetTarget(6, k).y) << k;
    }
}

class WaveringDrawTest : public LayerFixture {
protected:
    // Red background, a blue bar and the wavering effect; optionally a green square in front.
    void Build(LayerGroup& group, bool withEffect, bool withFront) {
        // Slots only say where a layer is stored; the priorities decide the order. The background
        // keeps its default and lies behind the bar at 900, the effect at 500 and the front square
        // at 100.
        group.SetLayer(0, std::make_unique<SolidLayer>(960.0f, 540.0f, 0xFFFF0000));
        auto bar = std::make_unique<SolidLayer>(60.0f, 540.0f, 0xFF0000FF);
        Set(*bar, Layer::PROP_PRIORITY, 900.0f);
        group.SetLayer(1, std::move(bar));
        if (withEffect) {
            auto effect = std::make_unique<UrurunEffectLayer>(0, nullptr, 21);
            Set(*effect, Layer::PROP_PRIORITY, 500.0f);
            // The points creep towards their targets, so a fresh grid would bend nothing visible.
            // After 80 updates a point has covered about 87 % of the way to a target that stands
            // still.
            for (int i = 0; i < 80; ++i) effect->Update(1.0f);
            group.SetLayer(2, std::move(effect));
        }
        if (withFront) {
            auto front = std::make_unique<SolidLayer>(200.0f, 200.0f, 0xFF00FF00);
            Set(*front, Layer::PROP_PRIORITY, 100.0f);
            group.SetLayer(3, std::move(front));
        }
    }
};

TEST_F(WaveringDrawTest, TwoDrawCallsBendThePictureWithItsEdgesPinned) {
    LayerGroup plain(false, nullptr);
    Build(plain, false, false);
    RenderGroup(plain);
    // The same scene without the effect, as the reference for counting the pixels it moves.
    const std::vector<uint32_t> before = ReadPixels(0, 0, kTargetWidth, kTargetHeight);

    LayerGroup group(false, nullptr);
    Build(group, true, false);
    auto* effect = dynamic_cast<UrurunEffectLayer*>(group.GetLayer(2));
    // The texture has to be prepared from the layers behind before the effect itself is drawn.
    // Ending the frame between the two keeps the preparation's draw calls out of the count.
    effect->PrepareTexture(Layer::RenderParam(), {group.GetLayer(0), group.GetLayer(1)});
    host::FrameStats::EndFrame();
    effect->Render(Layer::RenderParam(), 1, true);
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 2u);

    RenderGroup(group);
    const std::vector<uint32_t> after = ReadPixels(0, 0, kTargetWidth, kTargetHeight);
    int changed = 0;
    // A tolerance of 8 ignores small differences from filtering, so that only pixels that really
    // moved are counted.
    for (size_t i = 0; i < after.size(); ++i) changed += Near(after[i], before[i], 8) ? 0 : 1;
    EXPECT_GT(changed, 20) << "the bar's edges waver";
    // The outer edge of the grid stays on the target's edge: no black gap anywhere along it.
    for (int x = 0; x < kTargetWidth; ++x) {
        // The scene holds only red and blue, so a black pixel would be bare target showing where
        // the grid had pulled away from the edge. The first and last rows are checked here, the
        // first and last columns below.
        ASSERT_NE(after[size_t(x)], 0xFF000000u) << x;
        ASSERT_NE(after[size_t(kTargetHeight - 1) * kTargetWidth + size_t(x)], 0xFF000000u) << x;
    }
    for (int y = 0; y < kTargetHeight; ++y) {
        ASSERT_NE(after[size_t(y) * kTargetWidth], 0xFF000000u) << y;
        ASSERT_NE(after[size_t(y) * kTargetWidth + kTargetWidth - 1], 0xFF000000u) << y;
    }
}

TEST_F(WaveringDrawTest, TheSharperCopyLeavesOpaqueLayersInFrontAlone) {
    LayerGroup group(false, nullptr);
    // The front square has the lowest priority, so it is in front of the effect.
    Build(group, true, true);
    RenderGroup(group);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, std::pair{-90.0f, -90.0f}, std::pair{90.0f, 90.0f}}) {
        // The square reaches 100 units from the centre, so the samples at 90 lie just inside its
        // corners. The comparison is exact: even a faint copy of the wavering picture blended over
        // the square would change the green.
        EXPECT_EQ(LayerPixel(x, y), 0xFF00FF00u) << x << ", " << y << ": " << Hex(LayerPixel(x, y));
    }
}

}  // namespace
}  // namespace rinto::test
