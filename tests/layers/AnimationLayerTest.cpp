// The built-in animations: which kind each number makes, when one-shot kinds finish, what a
// rebuilt screen's SetDone does, and which sprites (in what mix) each kind draws.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include "EffectAtlasFixture.h"
#include "host/FrameStats.h"
#include "layers/AnimationLayer.h"
#include "layers/HitodamaLayer.h"
#include "layers/KirakiraLayer.h"
#include "layers/NoiseLayer.h"
#include "layers/SDLayer.h"
#include "layers/SlashLayer.h"
#include "layers/TileLayer.h"

namespace rinto::test {
namespace {

// Updates until the summed steps reach the given frames: 70 in steps of 5 makes 14 updates, 0
// makes none, and a step that does not divide the total overshoots it. The steps used here (0.5,
// 1, 2.5, 5) are exact in binary, so the sum lands on boundary frames without drift.
void Advance(Layer& layer, float frames, float step) {
    for (float t = 0.0f; t < frames; t += step) layer.Update(step);
}

// The table includes the numbers just outside 0 ... 9, for which Create must return null rather
// than some default layer.
TEST(AnimationLayerTest, EachNumberMakesItsKindAndSaysWhetherItEnds) {
    const struct {
        int kind;
        const std::type_info* type;  // null: no layer
        bool endless;
    } cases[] = {
        {-1, nullptr, false},
        {0, &typeid(HitodamaLayer), true},
        {1, &typeid(SlashLayer), false},
        {2, &typeid(SlashLayer), false},
        {3, &typeid(SlashLayer), false},
        {4, &typeid(NoiseLayer), true},
        {5, &typeid(KirakiraLayer), false},
        {6, &typeid(SDLayer), true},
        {7, &typeid(SDLayer), false},
        {8, &typeid(SDLayer), true},
        {9, &typeid(SDLayer), false},
        {10, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<AnimationLayer> layer = AnimationLayer::Create(c.kind, nullptr);
        // Asked before the null check, so that numbers without a layer are covered too; they must
        // count as not endless.
        EXPECT_EQ(AnimationLayer::IsEndlessKind(c.kind), c.endless);
        if (c.type == nullptr) {
            EXPECT_EQ(layer, nullptr);
            continue;
        }
        // typeid of a dereferenced null pointer would throw, so a missing layer has to stop the
        // test here.
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(typeid(*layer), *c.type);
        EXPECT_EQ(layer->IsEndless(), c.endless);
        // An endless kind is never done, whatever a rebuilt screen tells it.
        Advance(*layer, 300.0f, 1.0f);
        // The small-character one-shots end after 70 and 60 frames, so 300 frames have already
        // finished them and SetDone must leave them finished.
        layer->SetDone();
        EXPECT_EQ(layer->IsDone(), !c.endless);
    }
    // Kinds that share a class differ in a number counted from 0: kind 3 is the third slash, form
    // 2, and kind 9 the fourth small character, animation 3. The cast to a reference throws if the
    // class is wrong.
    EXPECT_EQ(dynamic_cast<SlashLayer&>(*AnimationLayer::Create(3, nullptr)).GetForm(), 2);
    EXPECT_EQ(dynamic_cast<SDLayer&>(*AnimationLayer::Create(9, nullptr)).GetAnimation(), 3);
}

// The cases sit on both sides of a change: animation 1 shows sd_b1 at frame 9 and sd_b2 at 10, and
// is done at 70 but not at 69. The loops 0 and 2 come back to their first sprite and must not
// report done. Reaching a frame in larger steps must give the same sprite.
TEST(AnimationLayerTest, SmallCharacterFramesFollowTheirTables) {
    const struct {
        int animation;
        float frames;
        float step;
        const char* sprite;
        bool done;
    } cases[] = {
        {1, 69.0f, 1.0f, "sd_b4", false},   {1, 70.0f, 1.0f, "sd_b4", true},
        {1, 70.0f, 5.0f, "sd_b4", true},    {1, 500.0f, 2.5f, "sd_b4", true},
        {1, 9.0f, 1.0f, "sd_b1", false},    {1, 10.0f, 1.0f, "sd_b2", false},
        {3, 59.0f, 1.0f, "sd_d3", false},   {3, 60.0f, 5.0f, "sd_d3", true},
        {0, 1000.0f, 1.0f, "sd_a1", false}, {0, 1010.0f, 5.0f, "sd_a2", false},
        {2, 35.0f, 2.5f, "sd_c2", false},   {2, 40.0f, 1.0f, "sd_c1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.animation) + " after " + std::to_string(c.frames) + " in steps of " +
                     std::to_string(c.step));
        SDLayer layer(c.animation, nullptr);
        Advance(layer, c.frames, c.step);
        EXPECT_STREQ(layer.GetSpriteName(), c.sprite);
        EXPECT_EQ(layer.IsDone(), c.done);
    }
}

TEST(AnimationLayerTest, SetDoneJumpsAOneShotToItsLastFrameAndHoldsIt) {
    SDLayer layer(1, nullptr);
    layer.Update(3.0f);
    // Frame 3 is still within sd_b1, so the sd_b4 below can only come from SetDone.
    layer.SetDone();
    EXPECT_TRUE(layer.IsDone());
    EXPECT_STREQ(layer.GetSpriteName(), "sd_b4");
    Advance(layer, 100.0f, 1.0f);
    EXPECT_STREQ(layer.GetSpriteName(), "sd_b4");

    SDLayer looping(0, nullptr);
    looping.Update(12.0f);
    // Frame 12 shows sd_a2, and SetDone must leave the loop there.
    looping.SetDone();
    EXPECT_FALSE(looping.IsDone());
    EXPECT_STREQ(looping.GetSpriteName(), "sd_a2");

    // Skipping finishes one-shot kinds the same way.
    SDLayer skipped(3, nullptr);
    skipped.Skip();
    EXPECT_TRUE(skipped.IsDone());
    EXPECT_STREQ(skipped.GetSpriteName(), "sd_d3");
    KirakiraLayer sparkles(nullptr);
    sparkles.Skip();
    EXPECT_TRUE(sparkles.IsDone());
    EXPECT_EQ(sparkles.CountSprites(), 0);
}

TEST(AnimationLayerTest, ReloadingTheSameAnimationContinuesIt) {
    SDLayer first(1, nullptr);
    first.GetProperty(Layer::PROP_X)->Reset(40.0f);
    Advance(first, 55.0f, 1.0f);
    // The replaced layer is passed in as the one to continue. With the same animation number the
    // place within the sprite sequence carries over as well.
    const SDLayer same(1, &first);
    EXPECT_STREQ(same.GetSpriteName(), "sd_b3");
    EXPECT_FLOAT_EQ(same.GetFrameTime(), first.GetFrameTime());
    EXPECT_FLOAT_EQ(same.GetElapsed(), 55.0f);
    EXPECT_EQ(same.GetPropertyValue(Layer::PROP_X), 40.0f);

    // Another animation starts at its beginning but keeps the elapsed time and the properties.
    const SDLayer other(3, &first);
    EXPECT_STREQ(other.GetSpriteName(), "sd_d1");
    EXPECT_FLOAT_EQ(other.GetElapsed(), 55.0f);
    EXPECT_EQ(other.GetPropertyValue(Layer::PROP_X), 40.0f);

    const std::unique_ptr<Layer> clone = first.Clone();
    EXPECT_STREQ(dynamic_cast<SDLayer&>(*clone).GetSpriteName(), "sd_b3");

    SlashLayer slash(1, nullptr);
    Advance(slash, 12.0f, 1.0f);
    // Slashes follow the same rule: an equal form takes over the time, another form starts at 0.
    EXPECT_FLOAT_EQ(SlashLayer(1, &slash).GetTime(), 12.0f);
    EXPECT_FLOAT_EQ(SlashLayer(0, &slash).GetTime(), 0.0f);
}

TEST(AnimationLayerTest, NoiseOffsetsRepeatForOneSeedAndStayInsideTheTile) {
    NoiseLayer a(nullptr, 77);
    NoiseLayer b(nullptr, 77);
    NoiseLayer other(nullptr, 78);
    // Two seeds may agree on a single draw, so one difference in 200 updates is enough.
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        a.Update(1.0f);
        b.Update(1.0f);
        other.Update(1.0f);
        ASSERT_EQ(a.GetU(), b.GetU());
        ASSERT_EQ(a.GetV(), b.GetV());
        ASSERT_TRUE(a.GetU() >= 0.0f && a.GetU() < 1.0f && a.GetV() >= 0.0f && a.GetV() < 1.0f);
        differs = differs || a.GetU() != other.GetU();
    }
    EXPECT_TRUE(differs);
    // The clone is taken after 200 updates and must carry the state of the sequence, not just its
    // seed, or its next offset would differ.
    const std::unique_ptr<Layer> clone = a.Clone();
    clone->Update(1.0f);
    a.Update(1.0f);
    EXPECT_EQ(dynamic_cast<NoiseLayer&>(*clone).GetU(), a.GetU());
}

class AnimationDrawTest : public EffectAtlasFixture {};

// Pixel at the layer's origin, the centre of every animation's quad.
uint32_t Centre() {
    // Sampled two units off the exact centre on both axes, which is still well inside the quads
    // drawn here.
    return LayerFixture::LayerPixel(2.0f, 2.0f);
}

// A cross-fade weighs the next sprite by the fraction of the step that has passed. Kind 0 fits
// steps of 7 frames: 3.5 is halfway from sprite 0 to 1, 24.5 halfway from 3 back to 0, and 28 is
// sprite 0 again. Kind 1 fits steps of 5: 6 / 5 = 1.2, so sprite 1 with 0.2 of sprite 2. In the
// first case the colours (20, 60, 100) and (73, 157, 251) mix to (47, 109, 176).
TEST_F(AnimationDrawTest, CrossFadesMixTheirTwoFrames) {
    const uint32_t black = 0xFF000000;
    const struct {
        int kind;
        float time;
        bool skip;
        uint32_t expected;
    } cases[] = {
        {0, 3.5f, false, Mix(SpriteColor("hitodama_00"), SpriteColor("hitodama_01"), 0.5f)},
        {0, 24.5f, false, Mix(SpriteColor("hitodama_03"), SpriteColor("hitodama_00"), 0.5f)},
        {0, 28.0f, false, SpriteColor("hitodama_00")},
        {1, 6.0f, false, Mix(SpriteColor("sword_v01"), SpriteColor("sword_v02"), 0.2f)},
        {3, 12.5f, false, SpriteColor("sword_s02")},  // the last frame repeats
        {3, 14.0f, false, SpriteColor("sword_s02")},
        {3, 15.0f, false, black},  // done
        {3, 0.0f, true, black},    // skipped
        {7, 70.0f, false, SpriteColor("sd_b4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.time));
        std::unique_ptr<AnimationLayer> layer = AnimationLayer::Create(c.kind, nullptr);
        // Half-frame steps reach every time in the table exactly, such as 3.5 after 7 updates.
        Advance(*layer, c.time, 0.5f);
        if (c.skip) layer->Skip();
        RenderAlone(*layer);
        EXPECT_TRUE(Near(Centre(), c.expected, 3)) << Hex(Centre()) << " wanted " << Hex(c.expected);
    }
}

TEST_F(AnimationDrawTest, DrawsOnlyInTheTranslucentPassInTheLayerColour) {
    SDLayer layer(1, nullptr);
    layer.GetProperty(Layer::PROP_COLOR_G)->Reset(0.0f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // This is the opaque pass, in which the layer must leave the cleared target black.
    layer.Render(Layer::RenderParam(), 1, true);
    EXPECT_EQ(Centre(), 0xFF000000u);
    layer.Render(Layer::RenderParam(), 1, false);
    EXPECT_TRUE(Near(Centre(), SpriteColor("sd_b1") & 0xFFFF00FFu, 3)) << Hex(Centre());
    // 230 x 288 units at the layer's position: inside at 110 right, outside at 120.
    EXPECT_NE(LayerPixel(110.0f, 0.0f), 0xFF000000u);
    // Half of 230 is 115, so 122 lies past the right edge.
    EXPECT_EQ(LayerPixel(122.0f, 0.0f), 0xFF000000u);

    layer.GetProperty(Layer::PROP_VISIBLE)->Reset(0.0f);
    RenderAlone(layer);
    EXPECT_EQ(Centre(), 0xFF000000u);
}

TEST_F(AnimationDrawTest, SparklesDrawInOneCallAndNothingOnceDone) {
    KirakiraLayer sparkles(nullptr);
    Advance(sparkles, 20.0f, 1.0f);
    // Ages 1 ... 39 live: at frame 20 sparkles 0 ... 9, each drawn twice.
    EXPECT_EQ(sparkles.CountSprites(), 20);
    // Closes the running count, so that the draw calls read below are those of RenderAlone.
    host::FrameStats::EndFrame();
    RenderAlone(sparkles);
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 1u);
    // Sparkle 0 at age 20 is at x = -480, y = (44 - 40) x 2, its mirror at x = 480.
    EXPECT_NE(LayerPixel(-478.0f, 8.0f), 0xFF000000u);
    // The samples lie 2 and 4 units inward from the two sparkle positions. The sprite is white, so
    // anything but black proves that it was drawn.
    EXPECT_NE(LayerPixel(476.0f, 8.0f), 0xFF000000u);

    Advance(sparkles, 100.0f, 1.0f);
    EXPECT_TRUE(sparkles.IsDone());
    EXPECT_EQ(sparkles.CountSprites(), 0);
    host::FrameStats::EndFrame();
    RenderAlone(sparkles);
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 0u);
    EXPECT_EQ(LayerPixel(-478.0f, 8.0f), 0xFF000000u);
}

TEST_F(AnimationDrawTest, NoiseCoversTheScreenWithTheTileRepeated) {
    NoiseLayer noise(nullptr, 5);
    noise.Update(1.0f);
    RenderAlone(noise);
    // The atlas's noise sprite is plain white, so the random offset cannot change the result,
    // while a gap in the tiling would show the black clear colour.
    for (const auto& [x, y] :
         {std::pair{-478.0f, -268.0f}, std::pair{478.0f, 268.0f}, std::pair{0.0f, 0.0f}}) {
        EXPECT_EQ(LayerPixel(x, y), 0xFFFFFFFFu) << x << ", " << y;
    }
}

}  // namespace
}  // namespace rinto::test
