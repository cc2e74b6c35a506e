/*
 * Checks how a layer group sorts, replaces, clears, copies and draws its children, and how a
 * screen layer rotates three groups as pages, wipes between them and leaves an afterimage. Layers
 * that only write to a shared log show the draw order, and a counter of living instances shows
 * when a group destroys a child. The pixel tests follow the calls of a frame: Update advances the
 * time, PreRender fills the texture of the group or screen, and that texture is then read back or
 * drawn into a bound target.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "graphics/RenderState.h"
#include "graphics/Wiper.h"
#include "layers/EffectLayer.h"
#include "layers/LayerFixture.h"
#include "layers/LayerGroup.h"
#include "layers/NullLayer.h"
#include "layers/ScreenLayer.h"

namespace rinto::test {
namespace {

// Writes "name:order" into a shared log for every opaque-pass draw.
class RecordingLayer : public Layer {
public:
    // The layer owns neither pointer. The destructor still writes to alive, so the counter has to
    // outlive the layer; the tests declare it before the group that holds the layer.
    RecordingLayer(std::string name, std::vector<std::string>* log, int* alive = nullptr)
        : Layer(nullptr), name_(std::move(name)), log_(log), alive_(alive) {
        if (alive_) ++*alive_;
    }
    ~RecordingLayer() override {
        if (alive_) --*alive_;
    }
    void Render(const RenderParam&, int order, bool opaquePass) override {
        // Skipping the other pass keeps a layer that is rendered in both passes from being logged
        // twice.
        if (opaquePass && log_) log_->push_back(name_ + ":" + std::to_string(order));
    }
    // The copy's name gets an apostrophe, so a log tells a clone ("b'") from its original ("b").
    // It shares the log and the counter, so cloning raises the count of living layers.
    std::unique_ptr<Layer> Clone() const override {
        auto copy = std::make_unique<RecordingLayer>(name_ + "'", log_, alive_);
        copy->CopyProperties(this);
        return copy;
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
    int* alive_;
};

// An effect that draws nothing: it keeps the number of layers handed to it as lying behind, and
// logs its own draw order as RecordingLayer does.
class RecordingEffect : public EffectLayer {
public:
    RecordingEffect(std::vector<std::string>* log) : EffectLayer(nullptr), log_(log) {}
    void PrepareTexture(const RenderParam&, const std::vector<Layer*>& behind) override {
        behindCount = behind.size();
    }
    void Render(const RenderParam&, int order, bool opaquePass) override {
        if (opaquePass) log_->push_back("effect:" + std::to_string(order));
    }
    std::unique_ptr<Layer> Clone() const override { return std::make_unique<RecordingEffect>(log_); }
    // Starts at 99, a number no test here expects, so a PrepareTexture that was never called
    // cannot pass for one called with an empty list.
    size_t behindCount = 99;

private:
    std::vector<std::string>* log_;
};

// Returns the children's names back to front, as the group sorts them. Each child is rendered by
// hand with order 0, giving entries such as "a:0", and the part from the colon on is cut off. The
// log passed in must be the one the children write to; its earlier content is lost.
std::vector<std::string> Names(const LayerGroup& group, std::vector<std::string>& log) {
    log.clear();
    for (Layer* layer : group.GetSortedLayers()) layer->Render(Layer::RenderParam(), 0, true);
    for (std::string& entry : log) entry = entry.substr(0, entry.find(':'));
    return log;
}

// The property must exist on the layer, since the pointer is used unchecked.
void Set(Layer& layer, int property, float value) {
    layer.GetProperty(property)->Reset(value);
}

// The children go in as d, a, c, b, e, so insertion order cannot give the expected result. Layer e
// has the largest sub-Z and is still furthest back, so priority outranks sub-Z; b has a smaller id
// than d but lies in front of it, so sub-Z outranks the id.
TEST(LayerGroupTest, SortsByPriorityThenSubZThenId) {
    std::vector<std::string> log;
    LayerGroup group(false, nullptr);
    const struct {
        int id;
        const char* name;
        float priority;
        int subZ;
    } children[] = {
        {4, "d", 1000, 0}, {1, "a", 1000, 0}, {3, "c", 500, 0}, {2, "b", 1000, 7}, {0, "e", 2000, 9},
    };
    for (const auto& c : children) {
        auto layer = std::make_unique<RecordingLayer>(c.name, &log);
        Set(*layer, Layer::PROP_PRIORITY, c.priority);
        layer->SetSubZ(c.subZ);
        group.SetLayer(c.id, std::move(layer));
    }
    // Back to front: the largest priority first; at equal priority the smaller sub-Z, then the
    // smaller id, is further back.
    EXPECT_EQ(Names(group, log), (std::vector<std::string>{"e", "a", "d", "b", "c"}));
}

TEST(LayerGroupTest, SetGetAndClearLayers) {
    std::vector<std::string> log;
    int alive = 0;
    LayerGroup group(false, nullptr);
    group.SetLayer(5, std::make_unique<RecordingLayer>("x", &log, &alive));
    group.SetLayer(2, std::make_unique<RecordingLayer>("y", &log, &alive));
    EXPECT_EQ(alive, 2);
    // The new layer takes id 5 and the old one is destroyed, so the count stays at 2.
    group.SetLayer(5, std::make_unique<RecordingLayer>("z", &log, &alive));
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(Names(group, log), (std::vector<std::string>{"y", "z"}));
    // Setting null removes the layer at that id. The next two calls name ids that hold nothing,
    // and must leave no entry behind.
    group.SetLayer(2, nullptr);
    group.SetLayer(9, nullptr);
    group.ClearLayer(77, 30);
    {
        LogCapture capture;
        // A negative id is refused, but the group has already been given the layer, so the layer
        // must be destroyed and not leak; the count below shows it.
        group.SetLayer(-1, std::make_unique<RecordingLayer>("bad", &log, &alive));
    }
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(group.GetItems().size(), 1u);
    EXPECT_EQ(group.GetLayer(2), nullptr);
    EXPECT_EQ(group.GetLayer(-1), nullptr);

    // A cleared layer is shown for its delay, even with a new layer at its id.
    group.ClearLayer(5, 30);
    group.SetLayer(5, std::make_unique<RecordingLayer>("new", &log, &alive));
    EXPECT_EQ(Names(group, log), (std::vector<std::string>{"z", "new"}));
    // One short of the delay of 30 the cleared layer still lives; the next step of 1 reaches it
    // and destroys the layer.
    group.Update(29);
    EXPECT_EQ(alive, 2);
    group.Update(1);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(Names(group, log), (std::vector<std::string>{"new"}));

    // Skip removes cleared layers at once; a delay of 0 destroys at once.
    group.ClearLayer(5, 30);
    group.Skip();
    EXPECT_EQ(alive, 0);
    group.SetLayer(1, std::make_unique<RecordingLayer>("a", &log, &alive));
    group.ClearLayer(1, 0);
    EXPECT_EQ(alive, 0);
}

// A clone takes the cleared layers along with the live ones, and CopyClearedLayers moves only
// cleared layers between groups, as clones.
TEST(LayerGroupTest, ClonesAndClearedCopies) {
    std::vector<std::string> log;
    int alive = 0;
    LayerGroup group(true, nullptr);
    group.SetLayer(3, std::make_unique<RecordingLayer>("a", &log, &alive));
    group.SetLayer(4, std::make_unique<RecordingLayer>("b", &log, &alive));
    Set(*group.GetLayer(3), Layer::PROP_X, 42);
    group.ClearLayer(4, 10);

    auto clone = group.Clone();
    auto* copy = static_cast<LayerGroup*>(clone.get());
    EXPECT_TRUE(copy->IsOffscreen());
    EXPECT_EQ(copy->GetLayer(3)->GetPropertyValue(Layer::PROP_X), 42);
    EXPECT_EQ(copy->GetItems().front().id, LayerGroup::kClearedId);
    // The clone goes on with the delay that is left and does not start a new one.
    EXPECT_EQ(copy->GetItems().front().remaining, 10);
    // Two originals and two clones, the cleared b among both.
    EXPECT_EQ(alive, 4);

    LayerGroup other(false, nullptr);
    other.SetLayer(1, std::make_unique<RecordingLayer>("c", &log, &alive));
    other.ClearLayer(1, 5);
    other.SetLayer(2, std::make_unique<RecordingLayer>("d", &log, &alive));
    // The cleared layers of other are replaced, not added to: c goes, a clone of the group's b
    // comes in, and the live d stays.
    other.CopyClearedLayers(&group);
    EXPECT_EQ(Names(other, log), (std::vector<std::string>{"b'", "d"}));
    EXPECT_EQ(LayerGroup(false, nullptr).IsOffscreen(), false);
    EXPECT_EQ(LayerGroup(static_cast<const LayerGroup*>(nullptr)).IsOffscreen(), true);
}

// Adds the global frame texture to the fixture. It is released before the base tears down, so no
// test leaves it to the next.
class LayerGroupRenderTest : public LayerFixture {
public:
    void SetUp() override {
        LayerFixture::SetUp();
        g_frameTex = std::make_unique<RenderTexture>(kTargetWidth, kTargetHeight);
    }
    void TearDown() override {
        g_frameTex.reset();
        LayerFixture::TearDown();
    }
};

// Only the effect and the layers in front of it are drawn by the group; the ones behind reach
// the effect's texture instead.
TEST_F(LayerGroupRenderTest, EffectInTheMiddle) {
    std::vector<std::string> log;
    LayerGroup group(true, nullptr);
    auto effect = std::make_unique<RecordingEffect>(&log);
    // The group takes ownership below, so this pointer is good only as long as the group keeps the
    // effect.
    RecordingEffect* effectPtr = effect.get();
    Set(*effect, Layer::PROP_PRIORITY, 500);
    group.SetLayer(1, std::make_unique<RecordingLayer>("back1", &log));
    group.SetLayer(2, std::make_unique<RecordingLayer>("back2", &log));
    group.SetLayer(3, std::move(effect));
    auto front = std::make_unique<RecordingLayer>("front", &log);
    Set(*front, Layer::PROP_PRIORITY, 100);
    group.SetLayer(4, std::move(front));
    group.PreRender(Layer::RenderParam());
    EXPECT_EQ(effectPtr->behindCount, 2u);
    // Front to back in the opaque pass, orders counted from 1 over the draw list only.
    EXPECT_EQ(log, (std::vector<std::string>{"front:2", "effect:1"}));
}

// With the group's green at 0, the white dot turns magenta and the grey page turns 0x800080, so
// the colour applies to the finished texture. The page of 960 x 540 units fills the whole 192 x
// 108 target.
TEST_F(LayerGroupRenderTest, OffscreenGroupWithItsOwnColour) {
    LayerGroup group(true, nullptr);
    group.SetLayer(1, std::make_unique<SolidLayer>(960, 540, 0xFF808080));
    auto dot = std::make_unique<SolidLayer>(100, 100, 0xFFFFFFFF);
    Set(*dot, Layer::PROP_PRIORITY, 0);
    group.SetLayer(2, std::move(dot));
    Set(group, Layer::PROP_COLOR_G, 0);
    EXPECT_EQ(group.GetTexture()->GetWidth(), unsigned(kTargetWidth));

    group.PreRender(Layer::RenderParam());
    // PreRender draws into the group's own texture, so the test's target has to be bound again
    // before the group is drawn.
    BindTarget(*target_, depthStencil_.get());
    Layer::RenderLayer(Layer::RenderParam(), &group, true);
    EXPECT_TRUE(Near(LayerPixel(0, 0), 0xFFFF00FF, 3)) << Hex(LayerPixel(0, 0));
    // This point is pixel (36, 54), well outside the dot, which covers about 86 to 106 across.
    EXPECT_TRUE(Near(LayerPixel(-300, 0), 0xFF800080, 3)) << Hex(LayerPixel(-300, 0));

    // Hidden: the group's texture is not drawn and the fill shows.
    Set(group, Layer::PROP_VISIBLE, 0);
    ClearSurface(6, 0, 1.0f, 0);
    Layer::RenderLayer(Layer::RenderParam(), &group, true);
    EXPECT_TRUE(Near(LayerPixel(0, 0), 0xFF000000, 3)) << Hex(LayerPixel(0, 0));
}

class ScreenLayerTest : public LayerGroupRenderTest {
public:
    // The screen texture's pixel at target coordinates.
    uint32_t ScreenTexturePixel(ScreenLayer& screen, int x, int y) {
        // The screen texture stays bound after the read, so a test that draws into the fixture's
        // target afterwards must bind that again.
        BindTarget(*screen.GetTexture());
        return ReadPixel(x, y);
    }
};

// Each SetWiper moves front to previous, back to front, and the old previous page round to the
// back. The page that comes to the back is emptied and takes over the properties of the page just
// shown, here an X of 33.
TEST_F(ScreenLayerTest, SetWiperRotatesThePages) {
    ScreenLayer screen(kTargetWidth, kTargetHeight);
    LayerGroup* previous = screen.GetPreviousLayer();
    LayerGroup* front = screen.GetFrontLayer();
    LayerGroup* back = screen.GetBackLayer();
    back->SetLayer(1, std::make_unique<NullLayer>());
    Set(*back, Layer::PROP_X, 33);
    previous->SetLayer(1, std::make_unique<NullLayer>());

    screen.SetWiper(std::make_unique<Wiper>(10));
    EXPECT_EQ(screen.GetPreviousLayer(), front);
    EXPECT_EQ(screen.GetFrontLayer(), back);
    EXPECT_EQ(screen.GetBackLayer(), previous);
    EXPECT_TRUE(previous->GetItems().empty());
    EXPECT_EQ(previous->GetPropertyValue(Layer::PROP_X), 33);

    // The first wiper is still running here; the pages turn once more all the same.
    screen.SetWiper(std::make_unique<Wiper>(10));
    EXPECT_EQ(screen.GetPreviousLayer(), back);
    EXPECT_EQ(screen.GetFrontLayer(), previous);
    EXPECT_EQ(screen.GetBackLayer(), front);

    // Skip finishes the wiper; the next update drops it.
    screen.Skip();
    ASSERT_NE(screen.GetWiper(), nullptr);
    screen.Update(0);
    EXPECT_EQ(screen.GetWiper(), nullptr);
}

TEST_F(ScreenLayerTest, WipeBetweenPagesAndAfterimage) {
    ScreenLayer screen(kTargetWidth, kTargetHeight);
    screen.GetFrontLayer()->SetLayer(1, std::make_unique<SolidLayer>(960, 540, 0xFFFF0000));
    screen.GetBackLayer()->SetLayer(1, std::make_unique<SolidLayer>(960, 540, 0xFF0000FF));

    // The wipe runs from red to blue over 10. At 0 the texture is still red, at 5 it is half of
    // each (0x7F red, 0x80 blue), and the update that reaches 10 drops the wiper.
    screen.SetWiper(std::make_unique<Wiper>(10));
    screen.PreRender(Layer::RenderParam());
    EXPECT_TRUE(screen.HasWipeTextures());
    EXPECT_TRUE(Near(ScreenTexturePixel(screen, 50, 50), 0xFFFF0000, 3));
    screen.Update(5);
    screen.PreRender(Layer::RenderParam());
    EXPECT_TRUE(Near(ScreenTexturePixel(screen, 50, 50), 0xFF7F0080, 3));
    screen.Update(5);
    EXPECT_EQ(screen.GetWiper(), nullptr);
    screen.PreRender(Layer::RenderParam());
    EXPECT_FALSE(screen.HasWipeTextures());
    EXPECT_TRUE(Near(ScreenTexturePixel(screen, 50, 50), 0xFF0000FF, 3));

    // The trail: half of the last frame (blue) over the new page (green).
    Set(screen, Layer::PROP_AFTERIMAGE, 500);
    // The afterimage is set up and dropped in Update, not when the property changes, so an update
    // has to follow each change.
    screen.Update(1);
    EXPECT_TRUE(screen.HasAfterimage());
    // Replaces the blue layer after the last blue frame was drawn, so blue can now come only from
    // the trail.
    screen.GetFrontLayer()->SetLayer(1, std::make_unique<SolidLayer>(960, 540, 0xFF00FF00));
    screen.PreRender(Layer::RenderParam());
    EXPECT_TRUE(Near(ScreenTexturePixel(screen, 50, 50), 0xFF007F80, 3))
        << Hex(ScreenTexturePixel(screen, 50, 50));
    Set(screen, Layer::PROP_AFTERIMAGE, 0);
    screen.Update(1);
    EXPECT_FALSE(screen.HasAfterimage());
    screen.PreRender(Layer::RenderParam());
    EXPECT_TRUE(Near(ScreenTexturePixel(screen, 50, 50), 0xFF00FF00, 3));

    // The screen layer itself in a list draws its texture.
    BindTarget(*target_, depthStencil_.get());
    Layer::RenderLayer(Layer::RenderParam(), &screen, true);
    EXPECT_TRUE(Near(LayerPixel(0, 0), 0xFF00FF00, 3)) << Hex(LayerPixel(0, 0));
    EXPECT_EQ(screen.Clone(), nullptr);
}

}  // namespace
}  // namespace rinto::test
