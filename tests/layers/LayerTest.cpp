/*
 * Checks layers first as arithmetic and then as drawn pixels. The arithmetic tests put property
 * values into a layer that draws nothing and compare what the getters, waves, clip rectangle and
 * matrices give back. The render tests use a fixture with an OpenGL target: they build block
 * records byte by byte or take single-coloured layers, pass them through the block, layer and
 * post-process calls, and read pixels back with a small tolerance for 8-bit rounding. What one
 * draw leaves on the target is still there for the next, so a test that draws twice either clears
 * in between or builds on the first result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "graphics/RenderState.h"
#include "layers/Layer.h"
#include "layers/LayerFixture.h"

namespace rinto::test {
namespace {

// A layer without drawing, for the arithmetic of properties.
class PlainLayer : public Layer {
public:
    // A null source gives the default properties; a layer passed here is copied by the base class,
    // which is the path DefaultsAndCopies checks.
    explicit PlainLayer(const Layer* source = nullptr) : Layer(source) {}
    void Render(const RenderParam&, int, bool) override {}
    std::unique_ptr<Layer> Clone() const override { return std::make_unique<PlainLayer>(this); }
};

// Reset takes effect at once, so the getters see the value without an Update in between.
void Set(Layer& layer, int property, float value) {
    layer.GetProperty(property)->Reset(value);
}

TEST(LayerTest, DefaultsAndCopies) {
    PlainLayer layer;
    const struct {
        int property;
        float value;
    } defaults[] = {
        {Layer::PROP_X, 0},
        {Layer::PROP_Z, 1000},
        {Layer::PROP_PRIORITY, 1000},
        {Layer::PROP_ALPHA, 1000},
        {Layer::PROP_SCALE_Y, 1000},
        {Layer::PROP_VISIBLE, 1},
        {Layer::PROP_FILTER_A, 1000},
        {Layer::PROP_AFTERIMAGE_SCALE, 1000},
        {Layer::PROP_CLIP_RIGHT, 960},
        {Layer::PROP_CLIP_BOTTOM, 544},
        {Layer::PROP_RESERVED, 0},
        {Layer::PROP_BLINK, 1},
        {Layer::PROP_SCROLL_Y, 0},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.property);
        EXPECT_EQ(Layer::GetDefaultPropertyValue(d.property), d.value);
        EXPECT_EQ(layer.GetPropertyValue(d.property), d.value);
    }

    // A replacement keeps the running move with its queue, the seeds, tag and sub-Z.
    layer.GetProperty(Layer::PROP_X)->Start(100, 10, 0);
    // The second Start queues behind the first: X goes 0 to 100 in ten units of time, then 100 to
    // 300 in ten more. After Update(5) it stands at 50. The copy's Update(10) spends five units on
    // finishing the first move and five on half of the second, 100 + 200 / 2 = 200, which it can
    // only reach if the queue was copied too.
    layer.GetProperty(Layer::PROP_X)->Start(300, 10, 0);
    layer.Update(5);
    layer.SetTag(7);
    layer.SetSubZ(3);
    PlainLayer copy(&layer);
    EXPECT_FLOAT_EQ(copy.GetPropertyValue(Layer::PROP_X), 50);
    copy.Update(10);
    EXPECT_FLOAT_EQ(copy.GetPropertyValue(Layer::PROP_X), 200);
    EXPECT_EQ(copy.GetTag(), 7);
    EXPECT_EQ(copy.GetSubZ(), 3);
    // Equal seeds make a copied layer shake exactly like its source, so a replacement in mid-shake
    // shows no jump.
    for (int k = 0; k < Layer::WAVE_COUNT; ++k) EXPECT_EQ(copy.GetSeed(k), layer.GetSeed(k));
}

TEST(LayerTest, Visibility) {
    // Fractions do not count: alpha 0.9 and scale 0.5 act as 0 and hide the layer, while 999.6 is
    // still visible. A negative scale mirrors and stays visible, a negative alpha hides. 1e30 fits
    // no int and must come out as hidden.
    const struct {
        int property;
        float value;
        bool visible;
    } cases[] = {
        {Layer::PROP_ALPHA, 999.6f, true},   {Layer::PROP_ALPHA, 0.9f, false},
        {Layer::PROP_ALPHA, -5.0f, false},   {Layer::PROP_VISIBLE, 0.0f, false},
        {Layer::PROP_SCALE_X, 0.5f, false},  {Layer::PROP_SCALE_Y, -1.0f, true},
        {Layer::PROP_VISIBLE, 1e30f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " = " << c.value);
        // A fresh layer for each case keeps the other properties at their visible defaults, so the
        // result depends on the one value set.
        PlainLayer layer;
        Set(layer, c.property, c.value);
        EXPECT_EQ(layer.IsVisible(), c.visible);
    }
}

TEST(LayerTest, ColourBlendAndFilterMapping) {
    PlainLayer layer;
    // Properties are in thousandths. The colour channels may brighten up to 2.0, so 3000 is cut to
    // 2.0, but alpha ends at 1.0, so 1500 is cut to that.
    Set(layer, Layer::PROP_COLOR_R, 2000);
    Set(layer, Layer::PROP_COLOR_G, 3000);
    Set(layer, Layer::PROP_COLOR_B, 500);
    Set(layer, Layer::PROP_ALPHA, 1500);
    const Color c = layer.GetColor();
    EXPECT_FLOAT_EQ(c.r, 2.0f);
    EXPECT_FLOAT_EQ(c.g, 2.0f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);

    // The value is cut to a whole number and then checked against the range of its own property:
    // blends are 0 to 2, filters 0 to 4. So 3 is a filter but falls back to blend 0, 4.5 is filter
    // 4, and 5, -1 and NaN give 0 for both.
    const struct {
        float value;
        int blend;
        int filter;
    } cases[] = {{0, 0, 0},    {1.9f, 1, 1}, {2, 2, 2},  {3, 0, 3},
                 {4.5f, 0, 4}, {5, 0, 0},    {-1, 0, 0}, {NAN, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        Set(layer, Layer::PROP_BLEND, k.value);
        Set(layer, Layer::PROP_FILTER, k.value);
        EXPECT_EQ(layer.GetBlend(), k.blend);
        EXPECT_EQ(layer.GetFilter(), k.filter);
    }
}

TEST(LayerTest, WaveShapes) {
    // Phases count cycles and only the fraction shapes the wave: type 6 at 3.75 gives 0.75. Type 1
    // is linear between its peaks, so an eighth of a cycle gives 0.5. Type 0 depends on the seed
    // and has its own test below.
    const struct {
        int type;
        float phase;
        float value;
    } cases[] = {
        {1, 0.125f, 0.5f}, {1, 0.5f, 0.0f},   {1, 0.875f, -0.5f}, {2, 0.25f, 1.0f},
        {3, 0.5f, -1.0f},  {4, 0.5f, 1.0f},   {5, 0.5f, 1.0f},    {6, 3.75f, 0.75f},
        {7, 0.8f, 0.05f},  {8, 0.25f, 0.75f}, {9, 0.5f, 0.25f},   {10, 0.3f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " phase " << c.phase);
        EXPECT_NEAR(Layer::CalcPos(c.phase, c.type, 1), c.value, 1e-5f);
    }
}

TEST(LayerTest, RandomPulseIsOneStrengthPerCycleFromTheSeed) {
    // Divides the half-sine envelope out of a pulse, which leaves the strength of its cycle. The
    // phase must not be a whole number, because the sine is 0 there; the fractions 0.1, 0.5 and
    // 0.9 keep away from it.
    auto strength = [](float phase, unsigned seed) {
        float whole = 0;
        const float f = std::modf(phase, &whole);
        return Layer::CalcPos(phase, 0, seed) / std::sin(3.1415927f * f);
    };
    // The cycle's strength is the (cycle + 1)-th output of MT19937 mapped to +-(0.3 ... 1).
    for (unsigned seed : {0u, 1u, 12345u}) {
        // Seed 0 stands for 0xFFFFFFFF, so CalcPos has to make the same replacement to match the
        // reference.
        std::mt19937 reference(seed != 0 ? seed : 0xFFFFFFFFu);
        for (int cycle = 0; cycle < 5; ++cycle) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " cycle " << cycle);
            // The generator advances once per cycle, outside the loop over fractions, so three
            // phases of one cycle share one strength. Output 0 gives r = -1 and strength -1;
            // output 2147483648 gives r = 0 and strength 0.3. Nothing lands between -0.3 and 0.3,
            // so no pulse is too weak to see.
            const float r = 2.0f * float(reference()) / 4294967296.0f - 1.0f;
            const float expected = (r < 0 ? -1.0f : 1.0f) * (0.7f * std::fabs(r) + 0.3f);
            for (float f : {0.1f, 0.5f, 0.9f}) {
                EXPECT_NEAR(strength(float(cycle) + f, seed), expected, 1e-4f);
            }
        }
    }
    // A cycle starts at exactly 0 whatever its strength, so the strength can change there without
    // a jump. The value is compared directly, as the helper would divide by 0.
    EXPECT_EQ(Layer::CalcPos(3.0f, 0, 7), 0.0f);
    EXPECT_NE(strength(0.5f, 1), strength(0.5f, 2));
}

TEST(LayerTest, OscillatorPhases) {
    // The cycle count stays below 1000 and is exact for large counts.
    EXPECT_FLOAT_EQ(Layer::UpdatePos(998.5f, 2.25f), 0.75f);
    // Above, 998.5 + 2.25 = 1000.75 drops its thousand cycles and leaves 0.75. Below that limit
    // the count is kept, because the random pulse needs the cycle's number to find its strength.
    EXPECT_FLOAT_EQ(Layer::UpdatePos(233.75f, 0.5f), 234.25f);
    // A negative step wraps upwards: -0.25 becomes 0.75, so the phase does not go below 0.
    EXPECT_FLOAT_EQ(Layer::UpdatePos(0.25f, -0.5f), 0.75f);

    PlainLayer layer;
    // Wave type 2 peaks at a quarter cycle, as the shape table above shows. Ten units of a 40-unit
    // period make phase 0.25, so the offset is the full amplitude, 10.
    layer.GetProperty(Layer::PROP_QUAKE_X_WAVE)->Reset(2);
    layer.GetProperty(Layer::PROP_QUAKE_X_AMP)->Reset(10);
    layer.GetProperty(Layer::PROP_QUAKE_X_PERIOD)->Reset(40);
    layer.Update(10);
    EXPECT_FLOAT_EQ(layer.GetPhase(Layer::WAVE_QUAKE_X), 0.25f);
    EXPECT_NEAR(layer.GetQuakePos().x, 10.0f, 1e-4f);
    // Amplitude 0 resets the phase, so the next shake starts from the beginning.
    layer.GetProperty(Layer::PROP_QUAKE_X_AMP)->Reset(0);
    // The reset happens inside Update; setting the amplitude alone does not touch the phase.
    layer.Update(1);
    EXPECT_EQ(layer.GetPhase(Layer::WAVE_QUAKE_X), 0.0f);
    // A period of 0 holds the phase.
    layer.GetProperty(Layer::PROP_QUAKE_X_AMP)->Reset(10);
    layer.GetProperty(Layer::PROP_QUAKE_X_PERIOD)->Reset(0);
    layer.Update(10);
    // The phase held here is the 0 left by the previous step. The period must not be used as a
    // divisor when it is 0, or the phase would no longer be a number.
    EXPECT_EQ(layer.GetPhase(Layer::WAVE_QUAKE_X), 0.0f);
}

TEST(LayerTest, ClipRectangles) {
    // A null rectangle means no clipping and is the answer whenever the edges cover the full 960 x
    // 544. Edges are first put in order and limited to the screen, so -10 to 2000 and the swapped
    // 960 to 0 both count as full. One pixel less, right edge 959, already gives a real rectangle.
    const struct {
        float l, t, r, b;
        bool null;
        float x, y, w, h;
    } cases[] = {
        {0, 0, 960, 544, true, 0, 0, 0, 0},
        {-10, -10, 2000, 2000, true, 0, 0, 0, 0},
        {960, 544, 0, 0, true, 0, 0, 0, 0},
        {100, 50, 300, 150, false, 100, 50, 200, 100},
        {300, 150, 100, 50, false, 100, 50, 200, 100},
        {0, 0, 959, 544, false, 0, 0, 959, 544},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l << ", " << c.t << ", " << c.r << ", " << c.b);
        PlainLayer layer;
        Set(layer, Layer::PROP_CLIP_LEFT, c.l);
        Set(layer, Layer::PROP_CLIP_TOP, c.t);
        Set(layer, Layer::PROP_CLIP_RIGHT, c.r);
        Set(layer, Layer::PROP_CLIP_BOTTOM, c.b);
        const Rect rect = layer.GetClipRect();
        EXPECT_EQ(rect.IsNull(), c.null);
        // The numbers of a null rectangle carry no meaning here, so they are left uncompared.
        if (!c.null) {
            EXPECT_EQ(rect.origin.x, c.x);
            EXPECT_EQ(rect.origin.y, c.y);
            EXPECT_EQ(rect.size.width, c.w);
            EXPECT_EQ(rect.size.height, c.h);
        }
    }
}

// Where layer point (x, y) lands in clip space.
Point Project(const Matrix& wvp, float x, float y) {
    // Points are row vectors, so the translation sits in elements 12 and 13. The point's z is
    // taken as 0 and there is no division by w. In the result 1.0 is half the screen's width, 480
    // layer units, which is why the expectations below divide by 480.
    return Point(x * wvp[0] + y * wvp[4] + wvp[12], x * wvp[1] + y * wvp[5] + wvp[13]);
}

TEST(LayerTest, TransformsThroughTheParent) {
    PlainLayer parent;
    PlainLayer child;
    Set(child, Layer::PROP_X, 100);
    Set(child, Layer::PROP_Z, 2000);
    const Layer::RenderParam root;
    // UpdateRenderParam takes the properties as they are now, and the result does not follow later
    // changes. Hence the whole chain from root to child is worked out again after each change
    // below.
    const Layer::RenderParam p = parent.UpdateRenderParam(root);

    // Depth 2000 halves the size, position included: the layer is twice as far away.
    Matrix wvp = child.GetWVP(child.UpdateRenderParam(p));
    // Depth 1000 is life size, so 2000 scales by 1000 / 2000. The layer's origin at X 100 lands at
    // 50, and its point 100, at 200 before scaling, lands at 100.
    EXPECT_NEAR(Project(wvp, 0, 0).x, 50.0f / 480.0f, 1e-5f);
    EXPECT_NEAR(Project(wvp, 100, 0).x, 100.0f / 480.0f, 1e-5f);
    EXPECT_NEAR(wvp.GetValue(2, 3), 0.0f, 1e-6f);

    // Not transformed by the parent: depth has no effect, and the layer is not pushed out of
    // the depth range.
    Set(child, Layer::PROP_FLAGS, Layer::FLAG_NO_PARENT_TRANSFORM);
    // Moving the parent to 300 shows that the flag drops its position as well: the child stays at
    // its own 100.
    Set(parent, Layer::PROP_X, 300);
    wvp = child.GetWVP(child.UpdateRenderParam(parent.UpdateRenderParam(root)));
    EXPECT_NEAR(Project(wvp, 0, 0).x, 100.0f / 480.0f, 1e-5f);
    EXPECT_NEAR(wvp.GetValue(2, 3), 0.0f, 1e-6f);

    // The parent's camera at z 500 enlarges the children by 2; its scroll moves them.
    Set(child, Layer::PROP_FLAGS, 0);
    Set(parent, Layer::PROP_X, 0);
    Set(child, Layer::PROP_Z, 1000);
    Set(parent, Layer::PROP_CAMERA_Z, 500);
    Set(parent, Layer::PROP_SCROLL_X, 40);
    wvp = child.GetWVP(child.UpdateRenderParam(parent.UpdateRenderParam(root)));
    // The child's X 100 is enlarged by 1000 / 500 to 200, and the scroll of 40 is taken off
    // afterwards. Scrolling before the zoom would give (100 - 40) * 2 = 120 instead of 160.
    EXPECT_NEAR(Project(wvp, 0, 0).x, (200.0f - 40.0f) / 480.0f, 1e-5f);

    // Quake is added after the transform, and bit 1 drops the parent's.
    Layer::RenderParam shaking;
    shaking.quake = Point(0, 27);
    Set(parent, Layer::PROP_CAMERA_Z, 0);
    Set(parent, Layer::PROP_SCROLL_X, 0);
    Layer::RenderParam q = child.UpdateRenderParam(parent.UpdateRenderParam(shaking));
    // The offset passes two layers without being scaled or summed twice.
    EXPECT_FLOAT_EQ(q.quake.y, 27.0f);
    Set(child, Layer::PROP_FLAGS, Layer::FLAG_NO_PARENT_QUAKE);
    q = child.UpdateRenderParam(parent.UpdateRenderParam(shaking));
    EXPECT_FLOAT_EQ(q.quake.y, 0.0f);
}

TEST(LayerTest, FilterNone) {
    // A filter is none when it cannot change a picture, so it can be skipped. Filter 1 needs white
    // and amount 0, since 0.9 in red alone still tints. For filter 2 amount 0 is enough, whatever
    // the colour. Filter 4 looks at the colour and not at the amount. Filter 3 counts as a change
    // even at 0, and so does the unknown number 9.
    const struct {
        int filter;
        Color param;
        bool none;
    } cases[] = {
        {0, {0.2f, 0.2f, 0.2f, 1}, true}, {1, {1, 1, 1, 0}, true},    {1, {1, 1, 1, 0.5f}, false},
        {1, {0.9f, 1, 1, 0}, false},      {2, {0.3f, 0, 0, 0}, true}, {2, {1, 1, 1, 0.1f}, false},
        {3, {1, 1, 1, 0}, false},         {4, {1, 1, 1, 0.3f}, true}, {4, {2, 1, 1, 1}, false},
        {9, {1, 1, 1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(Layer::IsFilterNone(c.filter, c.param), c.none);
    }
}

TEST(LayerTest, BlockCulling) {
    // The block spans 0 to 2 in both directions from its origin, so under the identity it overlaps
    // the upper right quarter of the view.
    Layer::Block block;
    block.originX = 0;
    block.originY = 0;
    block.textureWidth = 2;
    block.textureHeight = 2;
    // The visible area in clip space, from -1 to 1 on both axes.
    const float unit[4] = {-1, -1, 1, 1};
    const struct {
        const char* name;
        Matrix m;
        bool hit;
    } cases[] = {
        {"inside", Matrix::Identity(), true},
        {"far right", Matrix::Translation(5, 0, 0), false},
        {"below", Matrix::Translation(0, -3.5f, 0), false},
        // A thin diagonal sliver whose corners and centre miss but whose edge crosses.
        {"crossing",
         Matrix::Scaling(0.1f, 4, 1).Mul(Matrix::RotationZ(0.5f)).Mul(Matrix::Translation(1.2f, -3, 0)),
         true},
        // Zoomed far in with its centre off screen: it covers the whole view.
        {"covering", Matrix::Scaling(40, 40, 1).Mul(Matrix::Translation(-20, -20, 0)), true},
        {"bounding box only", Matrix::RotationZ(0.785398f).Mul(Matrix::Translation(2.6f, -1.4f, 0)), false},
    };
    // The covering case spans -20 to 60 on both axes: its corners and its centre (20, 20) lie
    // outside the view, so testing only whether block points are visible would wrongly cull it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Layer::IsIntersectsBlock(block, c.m, unit), c.hit);
    }
}

// Gives the drawing tests a suite of their own, so only they go through the fixture's setup.
class LayerRenderTest : public LayerFixture {};

TEST_F(LayerRenderTest, BrokenBlockRecordsFailCleanly) {
    const std::vector<uint8_t> good = SolidBlockRecord(4, 4, 0xFF102030, false);
    // Returns a copy with some bytes replaced; an empty r stands for the good record. Passing one
    // patched record into another call stacks two edits, as the giant below does. The bytes must
    // fit inside the record, because nothing here extends it.
    auto patched = [&](size_t offset, std::vector<uint8_t> bytes, std::vector<uint8_t> r = {}) {
        if (r.empty()) r = good;
        for (size_t i = 0; i < bytes.size(); ++i) r[offset + i] = bytes[i];
        return r;
    };
    // A 65535 x 65535 texture claimed from four compressed bytes.
    const std::vector<uint8_t> giant = patched(16, {4, 0, 0, 0}, patched(12, {0xFF, 0xFF, 0xFF, 0xFF}));
    // Numbers in a record are little-endian: flags at 0, opaque rectangles at 2, skipped words at
    // 6, texture size at 12 and 14, compressed size at 16. The bytes FF 2A are 11007 rectangles;
    // at six indices each that is 66042, more than 16 bits can count. The size is a separate field
    // so that a whole record can also be presented as a shorter one.
    const struct {
        const char* name;
        std::vector<uint8_t> record;
        size_t size;
    } cases[] = {
        {"short header", good, 19},
        {"rectangles beyond the end", patched(2, {0xFF, 0x00}), good.size()},
        {"too many rectangles for 16-bit indices", patched(2, {0xFF, 0x2A}), good.size()},
        {"skipped words beyond the end", patched(6, {0xFF, 0xFF}), good.size()},
        {"pixels cut short", good, good.size() - 1},
        {"empty texture", patched(12, {0, 0}), good.size()},
        {"compressed size beyond the end", patched(16, {0xFF, 0xFF, 0, 0}), good.size()},
        {"palette without its palette", patched(0, {2, 0}), 40},
        {"compressed data far too short for the texture", giant, giant.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Layer::Block block;
        EXPECT_FALSE(Layer::InitBlock(block, c.record.data(), c.size));
        // A refused block must own no OpenGL objects, since a caller that sees false has nothing
        // to release.
        EXPECT_EQ(block.texture, 0u);
        EXPECT_EQ(block.vertexBuffer, 0u);
        EXPECT_NE(log.Text().find("Layer : block"), std::string::npos);
    }
    // The unedited record loads, which shows that the refusals above come from the edits. One
    // rectangle makes four vertices and two triangles, six indices, all on the opaque side because
    // the colour's alpha is FF.
    Layer::Block block;
    EXPECT_TRUE(Layer::InitBlock(block, good.data(), good.size()));
    EXPECT_NE(block.texture, 0u);
    EXPECT_EQ(block.vertexCount, 4);
    EXPECT_EQ(block.opaqueIndexCount, 6);
    EXPECT_EQ(block.translucentIndexCount, 0);
}

// A palette block with an alpha plane, LZSS2-coded as literals only, decodes to the palette
// colours with the plane's alpha; drawn through the translucent pass over black.
TEST_F(LayerRenderTest, CompressedPaletteBlockWithAlphaPlane) {
    const int width = 3;
    const int height = 2;
    // Rows of one-byte pixels are padded to a multiple of four, so a width of 3 takes 4 bytes.
    const int stride = 4;
    // The palette comes first, 256 entries of 4 bytes, then the index plane and the alpha plane of
    // 8 bytes each: 1040 bytes.
    std::vector<uint8_t> data(1024, 0);
    // Entry 1: red (B, G, R, A).
    data[4] = 0x00;
    data[5] = 0x00;
    data[6] = 0xFF;
    data[7] = 0xFF;
    for (int i = 0; i < stride * height; ++i) data.push_back(1);     // indices
    for (int i = 0; i < stride * height; ++i) data.push_back(0x80);  // alpha
    std::vector<uint8_t> packed;
    // One flag byte goes before each group of eight bytes, and 0 marks the whole group as
    // literals. The 1040 bytes make 130 groups of 9, so 1170 packed bytes.
    for (size_t i = 0; i < data.size(); i += 8) {
        packed.push_back(0);
        for (size_t j = i; j < std::min(data.size(), i + 8); ++j) packed.push_back(data[j]);
    }
    // Header of a palette block with one translucent rectangle and no opaque one. The packed size,
    // the rectangle and the packed data must follow in this order.
    std::vector<uint8_t> record = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, uint8_t(width), 0, uint8_t(height), 0};
    const uint32_t packedSize = uint32_t(packed.size());
    for (int i = 0; i < 4; ++i) record.push_back(uint8_t(packedSize >> (8 * i)));
    record.insert(record.end(), {0, 0, 0, 0, 1, 0, 0, 0});  // (0, 0) ... (1.5, 0.5)
    record.insert(record.end(), packed.begin(), packed.end());

    Layer::Block block;
    ASSERT_TRUE(Layer::InitBlock(block, record.data(), record.size()));
    ClearSurface(1, 0xFF000000, 1.0f, 0);
    Layer::RenderState state;
    // The false chooses the translucent pass, which is where this block's only rectangle is drawn.
    // The state prepared here is what RenderBlock works with.
    ASSERT_TRUE(Layer::SetupBlock(state, false, Color(1, 1, 1, 1), 0, 0, Color(1, 1, 1, 1)));
    // The block's texture area onto the whole target.
    const Matrix wvp = Matrix::OrthoOffCenter(0, float(width), float(height), 0, -1, 1);
    EXPECT_TRUE(Layer::RenderBlock(state, block, wvp));
    // Red at alpha 80 over black gives 80 in the red channel. The second point lies outside the
    // rectangle, though inside the texture area, and stays black.
    EXPECT_TRUE(Near(TargetPixel(10, 5), 0xFF800000, 3)) << Hex(TargetPixel(10, 5));
    EXPECT_TRUE(Near(TargetPixel(150, 80), 0xFF000000, 3)) << Hex(TargetPixel(150, 80));

    // Truncated packed data is refused.
    record.resize(record.size() - 5);
    record[16] = uint8_t(packedSize - 5);
    record[17] = uint8_t((packedSize - 5) >> 8);
    LogCapture log;
    Layer::Block broken;
    EXPECT_FALSE(Layer::InitBlock(broken, record.data(), record.size()));
}

// Opaque layers go front to back under the stencil order, the translucent one on top of what
// is behind it, black wherever nothing was drawn.
TEST_F(LayerRenderTest, TwoPassOrdering) {
    SolidLayer back(600, 300, 0xFFFF0000);   // red, behind
    SolidLayer front(200, 200, 0xFF0000FF);  // blue, in front
    SolidLayer glass(100, 540, 0x80FFFFFF);  // translucent white, between them
    // Back now covers x -400 to 200 and glass x 100 to 200, which leaves places where each lies
    // alone and where they overlap.
    Set(back, Layer::PROP_X, -100);
    Set(glass, Layer::PROP_X, 150);
    // The list runs from back to front.
    const std::vector<Layer*> list = {&back, &glass, &front};
    Layer::RenderLayers(Layer::RenderParam(), list, 1);

    // Each layer is rendered twice, once per pass, with the same order number: the start value 1
    // plus its place in the list. The number must agree between the passes, or a translucent layer
    // could not be ranked against the opaque ones already drawn.
    EXPECT_EQ(back.renderedOrders, (std::vector<int>{1, 1}));
    EXPECT_EQ(glass.renderedOrders, (std::vector<int>{2, 2}));
    EXPECT_EQ(front.renderedOrders, (std::vector<int>{3, 3}));
    // Index 1 counts draws in the opaque pass and index 0 those in the translucent pass.
    EXPECT_EQ(glass.drawnPasses[1], 0);
    EXPECT_EQ(glass.drawnPasses[0], 1);

    const struct {
        const char* name;
        float x, y;
        uint32_t argb;
    } samples[] = {
        {"front over back", 0, 0, 0xFF0000FF},       {"back alone", -300, 0, 0xFFFF0000},
        {"nothing: black", -450, -250, 0xFF000000},  {"glass over back", 150, 120, 0xFFFF8080},
        {"glass over black", 150, -200, 0xFF808080}, {"front over glass", 90, 0, 0xFF0000FF},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(Near(LayerPixel(s.x, s.y), s.argb, 3)) << Hex(LayerPixel(s.x, s.y));
    }
}

TEST_F(LayerRenderTest, AdditiveBlendDrawsOnlyInTheTranslucentPass) {
    SolidLayer base(960, 540, 0xFF402010);
    SolidLayer light(960, 540, 0xFF204080);
    // The light's own colour is opaque, but adding needs the finished picture behind it, so its
    // blend alone must keep it out of the opaque pass. The sum is 402010 + 204080 = 606090.
    Set(light, Layer::PROP_BLEND, 1);
    Layer::RenderLayers(Layer::RenderParam(), {&base, &light}, 1);
    EXPECT_EQ(light.drawnPasses[1], 0);
    EXPECT_EQ(light.drawnPasses[0], 1);
    EXPECT_EQ(base.drawnPasses[1], 1);
    EXPECT_TRUE(Near(LayerPixel(0, 0), 0xFF606090, 3)) << Hex(LayerPixel(0, 0));
}

TEST_F(LayerRenderTest, DepthTwoThousandHalvesTheSize) {
    SolidLayer layer(400, 400, 0xFF00FF00);
    Set(layer, Layer::PROP_Z, 2000);
    Layer::RenderLayer(Layer::RenderParam(), &layer, true);
    // Half of 400 is 200, at depth 2000 drawn as 100, so 90 is inside and 110 outside.
    EXPECT_TRUE(Near(LayerPixel(90, 90), 0xFF00FF00)) << Hex(LayerPixel(90, 90));
    EXPECT_TRUE(Near(LayerPixel(110, 0), 0xFF000000)) << Hex(LayerPixel(110, 0));

    Set(layer, Layer::PROP_FLAGS, Layer::FLAG_NO_PARENT_TRANSFORM);
    ClearSurface(4, 0, 1.0f, 0);
    // Without the parent's transform depth has no effect: the edge is back at 200 and 190 is
    // covered.
    Layer::RenderLayer(Layer::RenderParam(), &layer, true);
    EXPECT_TRUE(Near(LayerPixel(190, 190), 0xFF00FF00)) << Hex(LayerPixel(190, 190));
}

TEST_F(LayerRenderTest, ClipRectangle) {
    SolidLayer layer(960, 540, 0xFFFFFF00);
    Set(layer, Layer::PROP_CLIP_LEFT, 480);
    Set(layer, Layer::PROP_CLIP_TOP, 100);
    Set(layer, Layer::PROP_CLIP_RIGHT, 960);
    Set(layer, Layer::PROP_CLIP_BOTTOM, 300);
    Layer::RenderLayer(Layer::RenderParam(), &layer, true);
    // The clip space is 960 x 544 from the top-left; layer (0, 0) is its (480, 270) up to the
    // rounding of the two spaces.
    EXPECT_TRUE(Near(LayerPixel(100, -100), 0xFFFFFF00)) << Hex(LayerPixel(100, -100));
    EXPECT_TRUE(Near(LayerPixel(-100, -100), 0xFF000000)) << Hex(LayerPixel(-100, -100));
    EXPECT_TRUE(Near(LayerPixel(100, 100), 0xFF000000)) << Hex(LayerPixel(100, 100));
    EXPECT_TRUE(Near(LayerPixel(100, -200), 0xFF000000)) << Hex(LayerPixel(100, -200));
}

// Every filter program against the CPU form on the same colour and parameter.
TEST_F(LayerRenderTest, FilterProgramsMatchApplyFilter) {
    const uint32_t source = 0xFF3080C0;
    const struct {
        int filter;
        Color param;
    } cases[] = {
        {1, {1, 1, 1, 1}},
        {1, {1.0f, 0.8f, 0.5f, 0.5f}},
        {2, {0.9f, 0.1f, 0.2f, 0.6f}},
        {3, {1, 1, 1, 1}},
        {3, {0.5f, 1, 1, 0.25f}},
        {4, {2.0f, 0.5f, 1.0f, 1.0f}},
        {0, {0.2f, 0.2f, 0.2f, 0.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " param " << c.param.r << " " << c.param.g
                                        << " " << c.param.b << " " << c.param.a);
        SolidLayer layer(960, 540, source);
        Set(layer, Layer::PROP_FILTER, float(c.filter));
        // The properties hold thousandths, so each parameter is multiplied by 1000.
        Set(layer, Layer::PROP_FILTER_R, c.param.r * 1000);
        Set(layer, Layer::PROP_FILTER_G, c.param.g * 1000);
        Set(layer, Layer::PROP_FILTER_B, c.param.b * 1000);
        Set(layer, Layer::PROP_FILTER_A, c.param.a * 1000);
        // Clears the previous case's picture, so a filter that draws nothing cannot pass on old
        // pixels.
        ClearSurface(4, 0, 1.0f, 0);
        Layer::RenderLayer(Layer::RenderParam(), &layer, true);
        // The expected value uses the parameter read back from the layer, so both sides start from
        // the same float. Saturate is needed because the CPU form may leave 0 to 1, while the
        // target cannot store that.
        const uint32_t expected = Color::ToARGB(
            Layer::ApplyFilter(Color::FromARGB(source), c.filter, layer.GetFilterParam()).Saturate());
        EXPECT_TRUE(Near(LayerPixel(0, 0), expected, 3)) << Hex(LayerPixel(0, 0)) << " vs " << Hex(expected);
    }
}

TEST_F(LayerRenderTest, PostProcessFiltersTheWholeTarget) {
    SolidLayer layer(960, 540, 0xFF3080C0);
    Layer::RenderLayer(Layer::RenderParam(), &layer, true);
    const Color param(1, 1, 1, 1);
    // Filter 3 at full amount turns 3080C0 into its negative CF7F3F, in place on the target.
    Layer::PostProcess(Color(1, 1, 1, 1), 3, param);
    const uint32_t negative = Color::ToARGB(Layer::ApplyFilter(Color::FromARGB(0xFF3080C0), 3, param));
    EXPECT_TRUE(Near(TargetPixel(5, 5), negative, 3)) << Hex(TargetPixel(5, 5));
    EXPECT_TRUE(Near(TargetPixel(150, 100), negative, 3)) << Hex(TargetPixel(150, 100));
    // Half alpha darkens by half (and is written as the target's alpha).
    Layer::PostProcess(Color(1, 1, 1, 0.5f), 0, param);
    // Works on the negative left by the call before: CF7F3F halved is 673F1F.
    EXPECT_TRUE(Near(TargetPixel(5, 5), 0x80673F1F, 3)) << Hex(TargetPixel(5, 5));
}

// On the window the copy comes bottom row first; the result must not be upside down.
TEST_F(LayerRenderTest, PostProcessOnTheWindowKeepsItsOrientation) {
    BindScreen();
    // Layer keeps the size of the current target in static members; they have to describe the
    // window now that it is bound.
    Layer::_targetWidth = kWidth;
    Layer::_targetHeight = kHeight;
    ClearSurface(1, 0xFF000000, 1.0f, 0);
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom, so this limits the next clear to the upper half: white
    // above, black below.
    glScissor(0, kHeight / 2, kWidth, kHeight / 2);
    ClearSurface(1, 0xFFFFFFFF, 1.0f, 0);
    // The scissor would also cut the post-process drawing, so it goes off first.
    glDisable(GL_SCISSOR_TEST);
    Layer::PostProcess(Color(1, 1, 1, 1), 3, Color(1, 1, 1, 1));
    // ScreenPixel counts from the top. The white upper half must come out black; a flipped copy
    // would show the negative of the black half here, which is white.
    EXPECT_TRUE(Near(ScreenPixel(10, 10), 0xFF000000)) << Hex(ScreenPixel(10, 10));
    EXPECT_TRUE(Near(ScreenPixel(10, kHeight - 10), 0xFFFFFFFF)) << Hex(ScreenPixel(10, kHeight - 10));
}

}  // namespace
}  // namespace rinto::test
