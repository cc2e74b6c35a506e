// Weather layers: which kind and population each number makes, that one seed gives one weather
// (and a clone keeps to it), where particles come back in, and what is drawn in how many calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "EffectAtlasFixture.h"
#include "base/RunSeed.h"
#include "host/FrameStats.h"
#include "layers/HotaruLayer.h"
#include "layers/RainLayer.h"
#include "layers/SakuraLayer.h"
#include "layers/SnowLayer.h"
#include "layers/WeatherLayer.h"

namespace rinto::test {
namespace {

// Weather layers are made through WeatherLayer::Create from a kind, an intensity and a seed,
// stepped with Update, and judged by their particle lists or by pixels read back. The first tests
// need no drawing and check populations, repeatability and re-entry at the edges; the later ones
// render through the atlas fixture and count draw calls. This table is indexed by kind number, so
// its order must follow the kinds: rain 0, snow 1, sakura 2, hotaru 3.
const std::type_info* const kTypes[WeatherLayer::KIND_COUNT] = {&typeid(RainLayer), &typeid(SnowLayer),
                                                                &typeid(SakuraLayer), &typeid(HotaruLayer)};

// Intensity is clamped to 0 to 2, so 7 gives the population of 2 and -1 that of 0. Sakura at
// intensity 2 is a valid layer with no particles, not a null one.
TEST(WeatherLayerTest, KindsAndIntensitiesMakeTheirPopulations) {
    const struct {
        int kind;
        int intensity;
        int expectedIntensity;
        size_t count;
    } cases[] = {
        {0, 0, 0, 60},
        {0, 1, 1, 20},
        {0, 2, 2, 12},
        {1, 0, 0, 100},
        {1, 1, 1, 20},
        {1, 2, 2, 8},
        {2, 0, 0, 14},
        {2, 1, 1, 6},
        {2, 2, 2, 0},
        {3, 0, 0, 60},
        {3, 1, 1, 20},
        {3, 2, 2, 10},
        // The scenario's number is clamped.
        {0, -1, 0, 60},
        {1, 7, 2, 8},
        {2, -1, 0, 14},
        {2, 7, 2, 0},
        {3, 1000000, 2, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " intensity " + std::to_string(c.intensity));
        std::unique_ptr<WeatherLayer> layer = WeatherLayer::Create(c.kind, c.intensity, nullptr, 1);
        // Must stop the test on null, since typeid of a dereferenced null pointer to a polymorphic
        // type throws.
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(typeid(*layer), *kTypes[c.kind]);
        EXPECT_EQ(layer->GetIntensity(), c.expectedIntensity);
        EXPECT_EQ(layer->GetParticles().size(), c.count);
        // Tables are read only at the clamped intensity (the address sanitizer would tell).
        for (int i = 0; i < 200; ++i) layer->Update(1.0f);
    }
    // Unlike the intensity, the kind is not clamped: a number on either side of 0 to 3 gives no
    // layer.
    EXPECT_EQ(WeatherLayer::Create(-1, 0, nullptr), nullptr);
    EXPECT_EQ(WeatherLayer::Create(4, 0, nullptr), nullptr);
}

TEST(WeatherLayerTest, OneSeedGivesOneWeatherAndACloneKeepsToIt) {
    for (int kind = 0; kind < WeatherLayer::KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        // Intensity 1 has particles for all four kinds. At 2 sakura would be empty, and the check
        // below that another seed differs would fail on two equal empty lists.
        std::unique_ptr<WeatherLayer> a = WeatherLayer::Create(kind, 1, nullptr, 99);
        std::unique_ptr<WeatherLayer> b = WeatherLayer::Create(kind, 1, nullptr, 99);
        std::unique_ptr<WeatherLayer> other = WeatherLayer::Create(kind, 1, nullptr, 100);
        EXPECT_TRUE(a->GetParticles() == b->GetParticles());
        EXPECT_FALSE(a->GetParticles() == other->GetParticles());
        for (int i = 0; i < 300; ++i) a->Update(1.0f), b->Update(1.0f);
        // Cloned in mid-run, after 300 steps, so the copy has to take over the current particles
        // and the generator's state rather than start again from the seed.
        const std::unique_ptr<Layer> clone = a->Clone();
        // Clone returns a plain Layer; the reference cast throws if the copy is not a weather
        // layer.
        auto& copy = dynamic_cast<WeatherLayer&>(*clone);
        EXPECT_EQ(typeid(copy), typeid(*a));
        for (int i = 0; i < 10; ++i) a->Update(1.0f), copy.Update(1.0f), b->Update(1.0f);
        EXPECT_TRUE(a->GetParticles() == b->GetParticles());
        EXPECT_TRUE(copy.GetParticles() == a->GetParticles());
        // Equal particles alone could hide a generator that has drifted, if none of them drew a
        // new number in the last ten steps.
        EXPECT_TRUE(copy.GetRandom() == a->GetRandom());
    }

    // Without a seed the layers draw theirs from the run seed: a fixed run repeats its weather.
    RunSeed::Set(4242);
    std::unique_ptr<WeatherLayer> first = WeatherLayer::Create(WeatherLayer::KIND_RAIN, 0, nullptr);
    std::unique_ptr<WeatherLayer> second = WeatherLayer::Create(WeatherLayer::KIND_RAIN, 0, nullptr);
    // Setting the same run seed again restarts the sequence, so the next layer matches the first
    // one made and not the second.
    RunSeed::Set(4242);
    std::unique_ptr<WeatherLayer> again = WeatherLayer::Create(WeatherLayer::KIND_RAIN, 0, nullptr);
    EXPECT_TRUE(first->GetParticles() == again->GetParticles());
    EXPECT_FALSE(first->GetParticles() == second->GetParticles());
}

TEST(WeatherLayerTest, ParticlesLeavingTheAreaComeBackAtTheEdge) {
    const struct {
        int kind;
        float entryY;
    } cases[] = {{WeatherLayer::KIND_RAIN, -320.0f},
                 {WeatherLayer::KIND_SNOW, -64.0f},
                 {WeatherLayer::KIND_SAKURA, -64.0f},
                 {WeatherLayer::KIND_HOTARU, 608.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<WeatherLayer> layer = WeatherLayer::Create(c.kind, 2, nullptr, 7);
        // Sakura has no particles at intensity 2, so nothing could ever come back in; intensity 1
        // gives six.
        if (c.kind == WeatherLayer::KIND_SAKURA) layer = WeatherLayer::Create(c.kind, 1, nullptr, 7);
        int respawned = 0;
        // The frame limit ends the loop if nothing returns. A frame is always finished once begun,
        // so the count can pass five, hence the GE at the end.
        for (int frame = 0; frame < 4000 && respawned < 5; ++frame) {
            // A copy, because Update changes the layer's own list and the positions from before
            // the step are needed.
            const std::vector<WeatherLayer::Particle> before = layer->GetParticles();
            layer->Update(1.0f);
            for (size_t i = 0; i < before.size(); ++i) {
                const WeatherLayer::Particle& now = layer->GetParticles()[i];
                // The sign of entryY tells the direction of travel. Rain, snow and sakura move
                // down, so a smaller y means a return to the top; hotaru rise, so a larger y means
                // a return to the bottom at 608.
                const bool jumped = c.entryY > 0 ? now.y > before[i].y : now.y < before[i].y;
                if (!jumped) continue;
                ++respawned;
                // Compared exactly: a returning particle is put on the entry line and not moved
                // further in that step.
                EXPECT_EQ(now.y, c.entryY);
                EXPECT_NE(now.x, before[i].x);
            }
        }
        EXPECT_GE(respawned, 5);
    }
}

class WeatherDrawTest : public EffectAtlasFixture {};

TEST_F(WeatherDrawTest, AHundredFlakesInOneCallWhereTheyAre) {
    SnowLayer snow(0, nullptr, 3);
    ASSERT_EQ(snow.GetParticles().size(), 100u);
    // Starts a new count, so the figure read below covers this one render.
    host::FrameStats::EndFrame();
    RenderAlone(snow);
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 1u);
    // Each flake is 16 units (about three pixels) at its swaying position, (0, 0) the top left.
    int found = 0;
    int onScreen = 0;
    for (const WeatherLayer::Particle& p : snow.GetParticles()) {
        // The stored x is the centre line of the sway; the drawn position adds the sideways
        // offset, which is zero at angle 0 and a full swaySize at 90 degrees.
        const float x = p.x + p.swaySize * std::sin(p.swayAngle * WeatherLayer::kAngleToRadians);
        // Flakes close to or beyond the border are left out, so the pixel sampled is well inside
        // the target.
        if (x < 10 || x > 950 || p.y < 10 || p.y > 530) continue;
        ++onScreen;
        // LayerPixel counts from the middle of the screen: a flake at (100, 72) is read at (-380,
        // -200). Only pure opaque white is a hit.
        found += LayerPixel(x - 480.0f, p.y - 272.0f) == 0xFFFFFFFFu ? 1 : 0;
    }
    // Without this the comparison below would also pass with no flakes on screen, as 0 equals 0.
    EXPECT_GT(onScreen, 20);
    EXPECT_EQ(found, onScreen);

    // Brighter than a vertex colour holds, or filtered: the filter program, still one call.
    snow.GetProperty(Layer::PROP_COLOR_R)->Reset(2000.0f);
    snow.GetProperty(Layer::PROP_FILTER)->Reset(1.0f);
    // Counted afresh; otherwise the call from the first render would be added to this one.
    host::FrameStats::EndFrame();
    RenderAlone(snow);
    EXPECT_EQ(host::FrameStats::Current().drawCalls, 1u);
}

TEST_F(WeatherDrawTest, EveryKindDrawsOnlyInTheTranslucentPass) {
    const struct {
        int kind;
        int intensity;
        bool draws;
    } cases[] = {{0, 0, true}, {1, 1, true}, {2, 0, true}, {2, 2, false}, {3, 0, true}};
    // Sakura at intensity 2 is included as the empty layer, which must leave the target untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " intensity " + std::to_string(c.intensity));
        std::unique_ptr<WeatherLayer> layer = WeatherLayer::Create(c.kind, c.intensity, nullptr, 13);
        for (int i = 0; i < 30; ++i) layer->Update(1.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        host::FrameStats::EndFrame();
        layer->Render(Layer::RenderParam(), 1, true);
        // The pass flagged true must issue no call at all, not merely leave no visible trace.
        EXPECT_EQ(host::FrameStats::Current().drawCalls, 0u);
        RenderAlone(*layer);
        const std::vector<uint32_t> pixels = ReadPixels(0, 0, kTargetWidth, kTargetHeight);
        // Anything other than opaque black counts as drawn, so a single changed pixel is enough.
        const bool drawn =
            std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0xFF000000u; });
        EXPECT_EQ(drawn, c.draws);
        // Fireflies glow in their own strengths, carried by the vertex colours of the one call.
        EXPECT_LE(host::FrameStats::Current().drawCalls, 1u);
    }
}

}  // namespace
}  // namespace rinto::test
