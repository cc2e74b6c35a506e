/*
 * Turns a layer's animated properties into transforms, colours and masks, and draws picture blocks
 * with them. Update advances the movers and the wave phases; GetTransform, GetColor and
 * GetQuakePos read both, UpdateRenderParam folds in the parent, and GetWVP gives the final matrix.
 * RenderLayers draws in two passes, opaque parts front to back and then translucent parts back to
 * front, while the stencil holds the order number of what already covers a pixel. The target size
 * is static and must match the bound target.
 */
#include "layers/Layer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "base/RunSeed.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/TextureFormat.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "host/TextureUpload.h"
#include "layers/PictureBlock.h"

namespace rinto {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kTargetWidth = 960.0f;
constexpr float kTargetHeight = 544.0f;

// Scenario values can be anything; a float outside int's range must not reach a cast.
int Truncate(float value) {
    // The range test is negated so that NaN, which fails both comparisons, also gives 0.
    // 2147483520 is the largest float below 2^31, where the cast would overflow.
    if (!(value > -2147483520.0f && value < 2147483520.0f)) return 0;
    return static_cast<int>(value);
}

// Cycles are counted per oscillator in this order of (wave, amplitude, period) triples.
constexpr int kWaveProperty[Layer::WAVE_COUNT] = {
    Layer::PROP_QUAKE_X_WAVE, Layer::PROP_QUAKE_Y_WAVE, Layer::PROP_ROTATE_WAVE,
    Layer::PROP_SCALE_X_WAVE, Layer::PROP_SCALE_Y_WAVE, Layer::PROP_ALPHA_WAVE,
};

// Keeps the sign: -1.25 gives -0.25, so a caller with a negative phase has to add 1 itself.
float Fraction(float value) {
    float whole = 0.0f;
    return std::modf(value, &whole);
}

// Used for arrays in client memory and for the vertex buffers InitBlock uploads, so a change of
// layout touches both.
struct TargetVertex {
    float x, y, u, v;
};

// A negative location means the current program lacks that uniform, which lets one call serve
// different shaders. Call it after the shader is set, since locations belong to the current
// program.
void SetColorUniforms(const Color& color, const Color& param) {
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    if (colorLocation >= 0) glUniform4f(colorLocation, color.r, color.g, color.b, color.a);
    const int paramLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_PARAM);
    if (paramLocation >= 0) glUniform4f(paramLocation, param.r, param.g, param.b, param.a);
}

// Block::flags keeps the record's flags as read.
static_assert(unsigned(Layer::BLOCK_PALETTE) == unsigned(PictureBlock::FLAG_PALETTE) &&
              unsigned(Layer::BLOCK_NO_ALPHA_PLANE) == unsigned(PictureBlock::FLAG_NO_ALPHA_PLANE));

}  // namespace

// Must stay in property index order, because ResetProperties and GetDefaultPropertyValue index it
// directly. Scale, colour and alpha are in thousandths, so 1000 is neutral; z is 1000 because
// GetTransform subtracts 1000, which puts a default layer at depth 0.
const float Layer::_defaultPropValues[PROP_COUNT] = {
    0,    0,    1000, 0,    0, 1000,           // x, y, z, offset, priority
    1000, 1000, 1000, 1000,                    // colour, alpha
    0,    0,    1000, 1000, 0, 0,    0,        // pivot, scale, rotate, origin
    1,    0,    0,    0,                       // visible, blend, filter, flags
    1000, 1000, 1000, 1000,                    // filter parameter
    0,    0,    0,    0,    0, 0,    0, 0, 0,  // quake x, quake y, rotate waves
    0,    0,    0,    0,    0, 0,    0, 0, 0,  // scale x, scale y, alpha waves
    0,    1000, 0,    0,    0,                 // afterimage
    0,    0,    960,  544,                     // clip
    0,    0,    1,                             // reserved, blur, blink
    0,    0,    0,    0,    0,                 // camera, scroll
};

const Shaders::BLENDFUNC Layer::_blendFuncs[kBlendCount] = {Shaders::BLEND_ALPHA, Shaders::BLEND_ADD,
                                                            Shaders::BLEND_SUB};

// Indexed by filter number. ApplyFilter and IsFilterNone switch on the same numbers, so a new
// filter has to be added in all three places.
const Shaders::SHADER Layer::_shaders[kFilterCount] = {
    Shaders::SHADER_LAYER_NORMAL, Shaders::SHADER_LAYER_MONO, Shaders::SHADER_LAYER_FILL,
    Shaders::SHADER_LAYER_NEGATIVE, Shaders::SHADER_LAYER_GAMMA};

unsigned Layer::_targetWidth = 960;
unsigned Layer::_targetHeight = 544;

// Deletes GL objects, so a block that holds them must die while the GL context is current.
Layer::Block::~Block() {
    FreeBlock(*this);
}

// Relies on the members having their defaults by now: the assignment first frees the names this
// block holds, and garbage there would delete objects that belong to others.
Layer::Block::Block(Block&& other) noexcept {
    *this = std::move(other);
}

Layer::Block& Layer::Block::operator=(Block&& other) noexcept {
    // Without this test a self-move would free the very buffers it is about to keep.
    if (this == &other) return *this;
    FreeBlock(*this);
    flags = other.flags;
    vertexCount = other.vertexCount;
    opaqueIndexCount = other.opaqueIndexCount;
    translucentIndexCount = other.translucentIndexCount;
    originX = other.originX;
    originY = other.originY;
    textureWidth = other.textureWidth;
    textureHeight = other.textureHeight;
    // Taking the names and leaving 0 keeps one owner per GL object; the source's destructor then
    // deletes nothing.
    vertexBuffer = std::exchange(other.vertexBuffer, 0u);
    indexBuffer = std::exchange(other.indexBuffer, 0u);
    texture = std::exchange(other.texture, 0u);
    other.vertexCount = other.opaqueIndexCount = other.translucentIndexCount = 0;
    return *this;
}

// With a source, the copy takes over the seeds along with the properties and phases, so its random
// waves run exactly like the source's. Without one, the layer gets fresh seeds and default
// properties.
Layer::Layer(const Layer* source) {
    if (source != nullptr) {
        std::copy(std::begin(source->seeds_), std::end(source->seeds_), seeds_);
        CopyProperties(source);
        tag_ = source->tag_;
        subZ_ = source->subZ_;
        return;
    }
    for (unsigned& seed : seeds_) seed = RunSeed::Draw();
    ResetProperties();
}

Layer::~Layer() = default;

// The assert vanishes when NDEBUG is defined, and a bad index then returns null, so a caller with
// a computed index must test the result.
Mover* Layer::GetProperty(int index) {
    assert(index >= 0 && index < PROP_COUNT && "property index out of range");
    if (index < 0 || index >= PROP_COUNT) return nullptr;
    return &props_[index];
}

const Mover* Layer::GetProperty(int index) const {
    assert(index >= 0 && index < PROP_COUNT && "property index out of range");
    if (index < 0 || index >= PROP_COUNT) return nullptr;
    return &props_[index];
}

// Only the movers jump to their end; the wave phases stay where they are.
void Layer::Skip() {
    for (Mover& mover : props_) mover.Skip();
}

void Layer::Update(float frames) {
    // Movers go first, so that the waves below use this frame's amplitude and period.
    for (Mover& mover : props_) mover.Update(frames);
    for (int k = 0; k < WAVE_COUNT; ++k) {
        const float amplitude = props_[kWaveProperty[k] + 1].GetCurrentPos();
        const float period = props_[kWaveProperty[k] + 2].GetCurrentPos();
        // A zero amplitude rewinds the wave, so it starts from phase 0 when it is next switched
        // on. A zero period with some amplitude holds the phase and avoids the division. With a
        // period of 30, one frame adds 1/30 of a cycle.
        if (amplitude == 0.0f) {
            phases_[k] = 0.0f;
        } else if (period != 0.0f) {
            phases_[k] = UpdatePos(phases_[k], frames / period);
        }
    }
}

void Layer::ResetProperties() {
    for (int i = 0; i < PROP_COUNT; ++i) props_[i].Reset(_defaultPropValues[i]);
    std::fill(std::begin(phases_), std::end(phases_), 0.0f);
}

// Copies the movers with their progress and the phases, but not the seeds, so a random wave takes
// the same timing and different heights unless the seeds are copied as well, as the constructor
// does.
void Layer::CopyProperties(const Layer* source) {
    if (source == nullptr || source == this) return;
    std::copy(std::begin(source->props_), std::end(source->props_), props_);
    std::copy(std::begin(source->phases_), std::end(source->phases_), phases_);
}

float Layer::GetDefaultPropertyValue(int index) {
    if (index < 0 || index >= PROP_COUNT) return 0.0f;
    return _defaultPropValues[index];
}

// Unlike GetProperty, a bad index is accepted here and reads as 0.
float Layer::GetPropertyValue(int index) const {
    if (index < 0 || index >= PROP_COUNT) return 0.0f;
    return props_[index].GetCurrentPos();
}

// Gives the bare wave, within -1 ... 1, which the callers multiply by the amplitude. A type
// outside int's range is truncated to 0 and so becomes the random wave.
float Layer::Wave(int wave) const {
    const int type = Truncate(props_[kWaveProperty[wave]].GetCurrentPos());
    return CalcPos(phases_[wave], type, seeds_[wave]);
}

// Compares truncated thousandths, so an alpha of 0.9 counts as 0 and hides the layer. Waves are
// ignored: a layer whose base alpha is 0 stays hidden even if an alpha wave would lift it.
bool Layer::IsVisible() const {
    return Truncate(GetPropertyValue(PROP_VISIBLE)) != 0 && Truncate(GetPropertyValue(PROP_SCALE_X)) != 0 &&
           Truncate(GetPropertyValue(PROP_SCALE_Y)) != 0 && Truncate(GetPropertyValue(PROP_ALPHA)) > 0;
}

// Colour is halved before the clamp and doubled after it, so channels range over 0 ... 2 and can
// brighten: 1000 gives 1, 1500 gives 1.5, and 2000 or more gives 2. Alpha is clamped to 1 after
// its wave is added.
Color Layer::GetColor() const {
    const float alphaWave = Wave(WAVE_ALPHA) * GetPropertyValue(PROP_ALPHA_AMP) * 0.001f;
    const Color c(GetPropertyValue(PROP_COLOR_R) * 0.0005f, GetPropertyValue(PROP_COLOR_G) * 0.0005f,
                  GetPropertyValue(PROP_COLOR_B) * 0.0005f,
                  GetPropertyValue(PROP_ALPHA) * 0.001f + alphaWave);
    return c.Saturate().Mul(Color(2.0f, 2.0f, 2.0f, 1.0f));
}

// Matrices apply from left to right: the pivot moves to the origin, scale and rotation act there,
// and the last translation adds the pivot back. With pivot 50, scale 2 and x = 100, point 50 lands
// at 150 and point 60 at 170. A rotation of 1000 is one full turn.
Matrix Layer::GetTransform() const {
    const float pivotX = GetPropertyValue(PROP_PIVOT_X);
    const float pivotY = GetPropertyValue(PROP_PIVOT_Y);
    const float scaleX = Wave(WAVE_SCALE_X) * GetPropertyValue(PROP_SCALE_X_AMP) * 0.001f +
                         GetPropertyValue(PROP_SCALE_X) * 0.001f;
    const float scaleY = Wave(WAVE_SCALE_Y) * GetPropertyValue(PROP_SCALE_Y_AMP) * 0.001f +
                         GetPropertyValue(PROP_SCALE_Y) * 0.001f;
    const float turns = Wave(WAVE_ROTATE) * GetPropertyValue(PROP_ROTATE_AMP) * 0.001f +
                        GetPropertyValue(PROP_ROTATE) * 0.001f;
    const float x =
        GetPropertyValue(PROP_X) + GetPropertyValue(PROP_OFFSET_X) - GetPropertyValue(PROP_ORIGIN_X) + pivotX;
    const float y =
        GetPropertyValue(PROP_Y) + GetPropertyValue(PROP_OFFSET_Y) - GetPropertyValue(PROP_ORIGIN_Y) + pivotY;
    return Matrix::Translation(-pivotX, -pivotY, 0.0f)
        .Mul(Matrix::Scaling(scaleX, scaleY, 1.0f))
        .Mul(Matrix::RotationZ(turns * kTwoPi))
        .Mul(Matrix::Translation(x, y, GetPropertyValue(PROP_Z) - 1000.0f));
}

// The position is negated because what is seen moves against the camera. UpdateRenderParam hands
// this to the children; it does not move the layer itself.
Matrix Layer::GetCameraTransform() const {
    return Matrix::Translation(-GetPropertyValue(PROP_CAMERA_X), -GetPropertyValue(PROP_CAMERA_Y),
                               -GetPropertyValue(PROP_CAMERA_Z));
}

// The amplitudes are in layer units here, not in thousandths as those of scale, rotation and alpha
// are.
Point Layer::GetQuakePos() const {
    return Point(Wave(WAVE_QUAKE_X) * GetPropertyValue(PROP_QUAKE_X_AMP),
                 Wave(WAVE_QUAKE_Y) * GetPropertyValue(PROP_QUAKE_Y_AMP));
}

// An unknown number falls back to 0, which keeps the lookup in _blendFuncs within bounds;
// GetFilter does the same for _shaders.
int Layer::GetBlend() const {
    const int blend = Truncate(GetPropertyValue(PROP_BLEND));
    return blend >= 0 && blend < kBlendCount ? blend : 0;
}

int Layer::GetFilter() const {
    const int filter = Truncate(GetPropertyValue(PROP_FILTER));
    return filter >= 0 && filter < kFilterCount ? filter : 0;
}

Color Layer::GetFilterParam() const {
    return Color(GetPropertyValue(PROP_FILTER_R), GetPropertyValue(PROP_FILTER_G),
                 GetPropertyValue(PROP_FILTER_B), GetPropertyValue(PROP_FILTER_A))
        .Mul(0.001f);
}

// Scales and turns about the afterimage centre, which stays fixed. A scale of 1000 with no
// rotation gives the identity.
Matrix Layer::GetMotionBlurTransform() const {
    const float cx = GetPropertyValue(PROP_AFTERIMAGE_X);
    const float cy = GetPropertyValue(PROP_AFTERIMAGE_Y);
    const float k = GetPropertyValue(PROP_AFTERIMAGE_SCALE) * 0.001f;
    const float turns = GetPropertyValue(PROP_AFTERIMAGE_ROTATE) * 0.001f;
    return Matrix::Translation(-cx, -cy, 0.0f)
        .Mul(Matrix::Scaling(k, k, 1.0f))
        .Mul(Matrix::RotationZ(turns * kTwoPi))
        .Mul(Matrix::Translation(cx, cy, 0.0f));
}

// The edges may come in either order, hence the min and max. A rectangle covering the whole target
// becomes Rect::Null, which Clip takes as no clipping and so draws no depth mask.
Rect Layer::GetClipRect() const {
    const float l = GetPropertyValue(PROP_CLIP_LEFT);
    const float r = GetPropertyValue(PROP_CLIP_RIGHT);
    const float t = GetPropertyValue(PROP_CLIP_TOP);
    const float b = GetPropertyValue(PROP_CLIP_BOTTOM);
    const float left = std::min(l, r);
    const float right = std::max(l, r);
    const float top = std::min(t, b);
    const float bottom = std::max(t, b);
    if (left <= 0.0f && top <= 0.0f && right >= kTargetWidth && bottom >= kTargetHeight) {
        return Rect::Null;
    }
    return Rect(left, top, right - left, bottom - top);
}

Layer::RenderParam Layer::UpdateRenderParam(const RenderParam& parent) const {
    const unsigned flags = static_cast<unsigned>(Truncate(GetPropertyValue(PROP_FLAGS)));
    RenderParam result;
    result.camera = GetCameraTransform();
    const Matrix parentOffset = Matrix::Translation(parent.offset.x, parent.offset.y, 0.0f);
    if (flags & FLAG_NO_PARENT_TRANSFORM) {
        // Without perspective the depth is only flattened; left in place it would put the
        // layer outside the depth range and clip it away.
        Matrix m = GetTransform();
        m.SetValue(2, 3, 0.0f);
        result.world = m.Mul(parentOffset);
    } else {
        // The parent's camera is applied before the perspective step, so depth is measured from
        // that camera. The parent's scroll and world come after it, so this layer's depth does not
        // scale them.
        const Matrix m = ModifyTransform(GetTransform().Mul(parent.camera));
        result.world = m.Mul(parentOffset).Mul(parent.world);
    }
    // The scroll moves only the children: they read it as parent.offset, while this layer's world
    // is already finished.
    result.offset = Point(-GetPropertyValue(PROP_SCROLL_X), -GetPropertyValue(PROP_SCROLL_Y));
    const Point quake = GetQuakePos();
    result.quake = quake;
    // The shake travels beside the world matrix and is added once, in GetWVP. Folded into world,
    // it would be passed down twice, once by the matrix and once by this sum.
    if ((flags & FLAG_NO_PARENT_QUAKE) == 0) {
        result.quake = Point(quake.x + parent.quake.x, quake.y + parent.quake.y);
    }
    return result;
}

Matrix Layer::GetWVP(const RenderParam& param) const {
    return param.world.Mul(Matrix::Translation(param.quake.x, param.quake.y, 0.0f)).Mul(GetProjMatrix());
}

// Bottom is 270 and top is -270, so y grows downward. This shows 540 units of height, while
// GetOrthoMatrix shows the 544 that full-target quads use.
Matrix Layer::GetProjMatrix() {
    return Matrix::OrthoOffCenter(-480, 480, 270, -270, -1, 1);
}

Matrix Layer::GetOrthoMatrix() {
    return Matrix::OrthoOffCenter(-480, 480, 272, -272, -1, 1);
}

// The whole part of the phase is a cycle number and the fraction is the position within the cycle.
// Only type 0 looks at the cycle number; the other shapes repeat identically.
float Layer::CalcPos(float phase, int type, unsigned seed) {
    float f = Fraction(phase);
    if (f < 0.0f) f += 1.0f;
    switch (type) {
        case 0: {
            // The sine would be 0 here anyway, so the generator need not be set up.
            if (f == 0.0f) return 0.0f;
            std::mt19937 twister(seed != 0 ? seed : 0xFFFFFFFFu);
            const float cycles = std::floor(std::fabs(phase));
            // The cycle number selects the draw: cycle n skips n values, so a phase gives the same
            // result on each call and no generator state has to be stored. The cost grows with n;
            // UpdatePos wraps the count at 1000, and the cap limits phases from elsewhere.
            twister.discard(static_cast<unsigned long long>(std::min(cycles, 1.0e6f)));
            float uniform = static_cast<float>(twister()) * (1.0f / 4294967296.0f);
            // The largest 32-bit draws round up to 2^32 as floats and would give exactly 1.
            if (uniform >= 1.0f) uniform = std::nextafter(1.0f, 0.0f);
            const float r = 2.0f * uniform - 1.0f;
            const float sign = r > 0.0f ? 1.0f : (r < 0.0f ? -1.0f : 0.0f);
            // One half-sine bump per cycle, up or down by the sign of r. The 0.3 keeps small draws
            // visible: r = 0.5 peaks at 0.65 and r = -0.5 at -0.65.
            return std::sin(kPi * f) * sign * (0.7f * std::fabs(r) + 0.3f);
        }
        // A triangle wave: 0 at the start, 1 at a quarter, 0 at the half, -1 at three quarters.
        case 1:
            if (f < 0.25f) return 4.0f * f;
            if (f < 0.75f) return 4.0f * (0.5f - f);
            return -4.0f * (1.0f - f);
        case 2:
            return std::sin(kTwoPi * f);
        case 3:
            return std::cos(kTwoPi * f);
        // Types 4 and 5 both run from 0 up to 1 and back without going negative; 4 turns sharply
        // at the cycle boundary, 5 eases in and out.
        case 4:
            return std::sin(kPi * f);
        case 5:
            return 0.5f - 0.5f * std::cos(kTwoPi * f);
        // Types 6 to 9 are one sawtooth from 0 toward 1, each started a quarter cycle later than
        // the one before.
        case 6:
            return f;
        case 7:
            return Fraction(f + 0.25f);
        case 8:
            return Fraction(f + 0.5f);
        case 9:
            return Fraction(f + 0.75f);
        default:
            return 0.0f;
    }
}

float Layer::UpdatePos(float phase, float delta) {
    const float s = phase + delta;
    if (!std::isfinite(s)) return 0.0f;
    float whole = 0.0f;
    float f = std::modf(s, &whole);
    // modf leaves a negative fraction for a negative sum: -0.25 becomes 0.75.
    if (f < 0.0f) f += 1.0f;
    // Whole numbers are exact in float, so fmod keeps the cycle count without rounding drift.
    float cycles = std::fmod(whole, 1000.0f);
    if (cycles < 0.0f) cycles += 1000.0f;
    return f + cycles;
}

// Perspective as a plain scale: GetTransform stored z - 1000, so d is z again when the camera is
// at depth 0. z = 1000 keeps the size, 2000 halves it, and 0 shrinks the layer to nothing instead
// of dividing by zero. The depth is then cleared to fit the projection's range.
Matrix Layer::ModifyTransform(const Matrix& m) {
    const float d = m.GetValue(2, 3) + 1000.0f;
    const float s = d != 0.0f ? 1000.0f / d : 0.0f;
    Matrix result = m.Mul(Matrix::Scaling(s, s, 1.0f));
    result.SetValue(2, 3, 0.0f);
    return result;
}

// Draws one layer alone, with order 1 in both passes. The background fill has to come after the
// opaque pass has marked its pixels and before the translucent pass blends over it.
void Layer::RenderLayer(const RenderParam& param, Layer* layer, bool fillBG) {
    if (layer == nullptr) return;
    layer->Render(param, 1, true);
    if (fillBG) FillBG();
    layer->Render(param, 1, false);
}

// Gives the layers, listed back to front, rising order numbers. Layers that use 1, 2 and 1 orders
// from firstOrder 1 get 1, 2 and 4; a null entry uses none.
void Layer::RenderLayers(const RenderParam& param, const std::vector<Layer*>& layers, int firstOrder) {
    std::vector<int> orders(layers.size());
    int order = firstOrder;
    bool overflow = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        // Past the limit the remaining layers share the last order, so the stencil can no longer
        // tell them apart.
        if (order > kMaxOrders) {
            overflow = true;
            order = kMaxOrders;
        }
        orders[i] = order;
        if (layers[i] != nullptr) order += layers[i]->GetUsingOrders();
    }
    // Static, so the message appears once per run and not on each frame.
    static bool overflowLogged = false;
    if (overflow && !overflowLogged) {
        overflowLogged = true;
        host::Log("Layer : %zu layers need more than %d orders", layers.size(), kMaxOrders);
    }
    // Front to back: a layer behind then fails the test of BeginMask where a higher order is
    // already stored, and hidden pixels are not shaded.
    for (size_t i = layers.size(); i-- > 0;) {
        if (layers[i] != nullptr) layers[i]->Render(param, orders[i], true);
    }
    FillBG();
    // Back to front, because blending needs what lies behind to be in place already.
    for (size_t i = 0; i < layers.size(); ++i) {
        if (layers[i] != nullptr) layers[i]->Render(param, orders[i], false);
    }
}

// Paints black only where the stencil is still 0, that is, where no masked drawing has marked the
// pixel. The stencil value is kept, so translucent layers of order 1 and up can still draw there.
void Layer::FillBG() {
    // One triangle larger than clip space; its corners at 3 and -3 make it cover -1 ... 1 without
    // a diagonal seam.
    static const float kTriangle[3][3] = {{-1, 1, 0}, {3, 1, 0}, {-1, -3, 0}};
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    Shaders::SetShader(Shaders::SHADER_CLEAR, false);
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    if (colorLocation >= 0) glUniform4f(colorLocation, 0.0f, 0.0f, 0.0f, 1.0f);
    Shaders::SetVertexArray(kTriangle);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    host::FrameStats::AddDraw(1, 3);
    glDisable(GL_STENCIL_TEST);
}

// The test compares the order with the stored value: a pixel passes where the order is greater,
// and is then marked with it. Inclusive also passes equal values, so one order may draw over its
// own pixels; otherwise overlapping pieces of the same order touch a pixel once.
void Layer::BeginMask(int order, bool inclusive, bool useClip) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Clip leaves depth 0 outside its rectangle, and no fragment is less than 0, so only the
    // inside passes. Depth writes are off so that drawing does not alter that shape.
    glDepthFunc(useClip ? GL_LESS : GL_ALWAYS);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(inclusive ? GL_GEQUAL : GL_GREATER, std::clamp(order, 0, kMaxOrders), 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

void Layer::EndMask() {
    DisableDepthStencil();
}

// Writes the rectangle into the depth buffer for a later BeginMask with useClip. False means there
// is no rectangle and nothing was touched. Coordinates are target units from the top left corner,
// not centred layer units.
bool Layer::Clip(const Rect& rect) {
    if (rect.IsNull()) return false;
    struct FillVertex {
        float x, y, z;
        uint32_t color;
    };
    const float l = rect.origin.x;
    const float t = rect.origin.y;
    const float r = rect.origin.x + rect.size.width;
    const float b = rect.origin.y + rect.size.height;
    const FillVertex quad[4] = {
        {l, t, -1.0f, 0xFFFFFFFFu},
        {r, t, -1.0f, 0xFFFFFFFFu},
        {l, b, -1.0f, 0xFFFFFFFFu},
        {r, b, -1.0f, 0xFFFFFFFFu},
    };
    // The depth mask must be open before the clear, which otherwise would leave the old depths in
    // place.
    glDepthMask(GL_TRUE);
    ClearSurface(2, 0, 0.0f, 0);
    Shaders::SetShaderAndWVP(Shaders::SHADER_FILL,
                             Matrix::OrthoOffCenter(0, kTargetWidth, kTargetHeight, 0, -1, 1));
    Shaders::SetBlend(Shaders::BLEND_NO_COLOR);
    // GL writes no depth while the depth test is off, so it is switched on with a function that
    // always passes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_STENCIL_TEST);
    SetCullingMode(0);
    Shaders::SetVertexArray(quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
    return true;
}

// Applies a colour and filter to everything drawn so far. A texture cannot be sampled while it is
// the render target, so a temporary one stands between: a texture target is filtered into it and
// drawn back, any other target is copied into it and filtered on the way back.
void Layer::PostProcess(const Color& color, int filter, const Color& param) {
    if (filter < 0 || filter >= kFilterCount) filter = 0;
    if (IsFilterNone(filter, param)) filter = 0;
    if (color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && color.a >= 1.0f && filter == 0) {
        return;
    }
    const unsigned width = _targetWidth;
    const unsigned height = _targetHeight;
    if (width == 0 || height == 0) return;

    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Selected before the query, so that the binding saved and later restored is that of unit 0.
    glActiveTexture(GL_TEXTURE0);
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    GLint sourceTexture = 0;
    // The window has no texture to sample, and neither has a renderbuffer attachment; both leave
    // sourceTexture at 0 and take the copying path.
    if (framebuffer != 0) {
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type == GL_TEXTURE) {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &sourceTexture);
        }
    }

    DisableDepthStencil();
    SetCullingMode(0);
    RenderTexture temporary(width, height);
    const Matrix unit = Matrix::OrthoOffCenter(0, 1, 1, 0, -1, 1);
    // Blending is off, so alpha is multiplied into the colour and fades toward black: white at
    // alpha 0.5 draws as (0.5, 0.5, 0.5, 0.5).
    const Color drawColor = color.Mul(Color(color.a, color.a, color.a, 1.0f));
    // One triangle over the unit square; v runs down the target as the rows are stored.
    TargetVertex triangle[3] = {{0, 0, 0, 0}, {2, 0, 2, 0}, {0, 2, 0, 2}};

    if (sourceTexture != 0) {
        GLuint work = 0;
        glGenFramebuffers(1, &work);
        glBindFramebuffer(GL_FRAMEBUFFER, work);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, temporary.GetTexture(),
                               0);
        glViewport(0, 0, GLsizei(width), GLsizei(height));
        Shaders::SetShaderAndWVP(_shaders[filter], unit);
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        Shaders::SetTexture2D(0, GLuint(sourceTexture));
        SetColorUniforms(drawColor, param);
        Shaders::SetVertexArray(triangle);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        host::FrameStats::AddDraw(1, 3);

        // The old framebuffer is bound before work is deleted, because deleting a bound
        // framebuffer would bind 0 instead.
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glDeleteFramebuffers(1, &work);
        // The filter was applied on the way into the temporary, so the way back uses the plain
        // shader and white.
        Shaders::SetShaderAndWVP(Shaders::SHADER_LAYER_NORMAL, unit);
        Shaders::SetTexture2D(0, temporary.GetTexture());
        SetColorUniforms(Color(1, 1, 1, 1), Color(1, 1, 1, 1));
        Shaders::SetVertexArray(triangle);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        host::FrameStats::AddDraw(1, 3);
    } else {
        // The copy reads the bound framebuffer and writes the texture bound to unit 0, so the
        // binding has to come first.
        Shaders::SetTexture2D(0, temporary.GetTexture());
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, GLsizei(width), GLsizei(height));
        // A copy of the window comes bottom row first.
        triangle[0].v = 1.0f;
        // The third corner lies two heights down, so v = 1 - 2 = -1 there and runs from 1 to 0
        // across the visible part.
        triangle[1].v = 1.0f;
        triangle[2].v = -1.0f;
        Shaders::SetShaderAndWVP(_shaders[filter], unit);
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        SetColorUniforms(drawColor, param);
        Shaders::SetVertexArray(triangle);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        host::FrameStats::AddDraw(1, 3);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    Shaders::SetTexture2D(0, GLuint(boundTexture));
}

// The filter of one colour, computed without GL. The parameter's alpha is the strength of filters
// 1 to 3, and the lerp amount has alpha 0 so that the colour's own alpha stays. For filter 3 at
// strength 0.5, red 0.2 moves halfway to 0.8 and gives 0.5 before the tint.
Color Layer::ApplyFilter(const Color& c, int filter, const Color& param) {
    const Color tint(param.r, param.g, param.b, 1.0f);
    const Color amount(param.a, param.a, param.a, 0.0f);
    switch (filter) {
        case 1:
            return c.Lerp(c.Monochrome(), amount).Mul(tint);
        case 2:
            return c.Lerp(Color(param.r, param.g, param.b, c.a), amount);
        case 3:
            return c.Lerp(Color(1.0f - c.r, 1.0f - c.g, 1.0f - c.b, c.a), amount).Mul(tint);
        case 4:
            // The parameter is a gamma, so its reciprocal is the exponent: with 2, a channel of
            // 0.25 becomes 0.5.
            return Color(std::pow(c.r, 1.0f / param.r), std::pow(c.g, 1.0f / param.g),
                         std::pow(c.b, 1.0f / param.b), c.a);
        default:
            return c;
    }
}

// True when the filter would change nothing, so the plain shader can stand in for it. A false
// answer costs only the filter's own shader, and an unknown number is reported as false.
bool Layer::IsFilterNone(int filter, const Color& param) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            return param.a == 0.0f && param.r == 1.0f && param.g == 1.0f && param.b == 1.0f;
        case 2:
            return param.a == 0.0f;
        case 3:
            return false;
        case 4:
            return param.r == 1.0f && param.g == 1.0f && param.b == 1.0f;
        default:
            return false;
    }
}

// Whatever the outcome, the block's former picture is gone: a refused record leaves an empty
// block, which RenderBlock skips.
bool Layer::InitBlock(Block& block, const void* record, size_t recordBytes) {
    PictureBlock parsed;
    if (!parsed.Open(record, recordBytes)) {
        FreeBlock(block);
        block = Block();
        host::Log("Layer : block record refused (%zu bytes)", recordBytes);
        return false;
    }
    return InitBlock(block, parsed);
}

// Decodes the pixels, builds one quad per rectangle and uploads both. When it returns false the
// block may keep its origin and size but owns no GL objects.
bool Layer::InitBlock(Block& block, const PictureBlock& record) {
    FreeBlock(block);
    block = Block();
    const unsigned width = record.GetWidth();
    const unsigned height = record.GetHeight();
    const unsigned rectCount = record.GetRectCount();
    const float originX = record.GetOriginX();
    const float originY = record.GetOriginY();
    block.flags = record.GetFlags();
    block.originX = record.GetOriginX();
    block.originY = record.GetOriginY();
    block.textureWidth = static_cast<uint16_t>(width);
    block.textureHeight = static_cast<uint16_t>(height);
    // A record without rectangles is valid: the block keeps its origin and size and simply draws
    // nothing.
    if (rectCount == 0) return true;

    std::vector<uint8_t> scratch;
    std::vector<uint8_t> pixels;
    if (!record.Decode(scratch, pixels, TextureFormat::Get())) {
        host::Log("Layer : block pixel data refused (%u x %u)", width, height);
        return false;
    }

    std::vector<TargetVertex> vertices;
    vertices.reserve(size_t(rectCount) * 4);
    std::vector<uint16_t> indices;
    indices.reserve(size_t(rectCount) * 6);
    const float invWidth = 1.0f / float(width);
    const float invHeight = 1.0f / float(height);
    for (unsigned i = 0; i < rectCount; ++i) {
        const PictureBlock::Rect16 r = record.GetRect(i);
        const float x0 = r.x0;
        const float y0 = r.y0;
        const float x1 = r.x1;
        const float y1 = r.y1;
        const float left = originX + x0;
        const float top = originY + y0;
        // Positions and texture coordinates both reach half a pixel past the end, so texels stay
        // one to one. With origin 100, a 64-pixel texture and x from 0 to 10, the quad runs from
        // 100 to 110.5 and u from 1 / 64 to 11.5 / 64, both 10.5 pixels wide.
        const float right = originX + x1 + 0.5f;
        const float bottom = originY + y1 + 0.5f;
        // The texture keeps a one-pixel margin on its left and top.
        const float u0 = (x0 + 1.0f) * invWidth;
        const float v0 = (y0 + 1.0f) * invHeight;
        const float u1 = (x1 + 1.5f) * invWidth;
        const float v1 = (y1 + 1.5f) * invHeight;
        // Four vertices per rectangle, so rectangle 3 starts at vertex 12.
        const uint16_t base = static_cast<uint16_t>(vertices.size());
        vertices.push_back({left, top, u0, v0});
        vertices.push_back({right, top, u1, v0});
        vertices.push_back({left, bottom, u0, v1});
        vertices.push_back({right, bottom, u1, v1});
        // Two triangles, 0-1-2 and 3-2-1, which wind the same way, so culling treats them alike.
        const uint16_t quad[6] = {base,
                                  uint16_t(base + 1),
                                  uint16_t(base + 2),
                                  uint16_t(base + 3),
                                  uint16_t(base + 2),
                                  uint16_t(base + 1)};
        indices.insert(indices.end(), std::begin(quad), std::end(quad));
    }

    {
        host::TextureUpload upload(GL_LINEAR, GL_LINEAR, 4);
        const GLenum error = upload.Level(0, TextureFormat::GetGLFormat(), GL_UNSIGNED_BYTE, GLsizei(width),
                                          GLsizei(height), pixels.data());
        if (error != GL_NO_ERROR) {
            host::Log("Layer : block upload failed.(0x%04x)", error);
            return false;
        }
        // The block takes the texture name only once the upload has succeeded.
        block.texture = upload.Release();
    }

    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(TargetVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    block.vertexBuffer = buffers[0];
    block.indexBuffer = buffers[1];
    block.vertexCount = static_cast<uint16_t>(vertices.size());
    // Relies on the record listing its opaque rectangles first, so the index buffer splits into
    // two ranges: with 3 opaque and 2 translucent rectangles, indices 0 to 17 and then 18 to 29.
    block.opaqueIndexCount = static_cast<uint16_t>(record.GetOpaqueCount() * 6);
    block.translucentIndexCount = static_cast<uint16_t>(record.GetTranslucentCount() * 6);

    // Catches failures of the buffer calls, such as running out of memory; the texture uploaded
    // above is freed with the buffers.
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        host::Log("Layer : block upload failed.(0x%04x)", error);
        FreeBlock(block);
        return false;
    }
    return true;
}

// The names are zeroed, so a second call deletes nothing. Flags, origin and size stay as they
// were.
void Layer::FreeBlock(Block& block) {
    if (block.vertexBuffer != 0) glDeleteBuffers(1, &block.vertexBuffer);
    if (block.indexBuffer != 0) glDeleteBuffers(1, &block.indexBuffer);
    if (block.texture != 0) glDeleteTextures(1, &block.texture);
    block.vertexBuffer = block.indexBuffer = block.texture = 0;
    block.vertexCount = block.opaqueIndexCount = block.translucentIndexCount = 0;
}

// False means this pass has nothing to draw: a blend other than 0 or an alpha below 1 leaves no
// part opaque, so the opaque pass is skipped and the translucent pass draws both index ranges.
bool Layer::SetupBlock(RenderState& state, bool opaquePass, const Color& color, int blend, int filter,
                       const Color& param) {
    if (blend < 0 || blend >= kBlendCount) blend = 0;
    if (filter < 0 || filter >= kFilterCount) filter = 0;
    if (opaquePass && (blend != 0 || color.a < 1.0f)) return false;
    state.opaquePass = opaquePass;
    // With normal blending at full alpha the opaque rectangles belong to the other pass, and this
    // one must not draw them again.
    state.onlyTranslucent = blend == 0 && color.a >= 1.0f;
    state.color = color;
    state.blend = blend;
    state.filter = IsFilterNone(filter, param) ? 0 : filter;
    state.param = param;
    return true;
}

// Draws the index range the state from SetupBlock asks for. False means nothing was drawn: an
// empty block, an empty range, or a block outside the view.
bool Layer::RenderBlock(RenderState& state, const Block& block, const Matrix& wvp) {
    if (block.texture == 0 || block.vertexBuffer == 0 || block.indexBuffer == 0) return false;
    unsigned first = 0;
    unsigned count = 0;
    if (state.opaquePass) {
        count = block.opaqueIndexCount;
    } else if (state.onlyTranslucent) {
        first = block.opaqueIndexCount;
        count = block.translucentIndexCount;
    } else {
        count = unsigned(block.opaqueIndexCount) + block.translucentIndexCount;
    }
    if (count == 0) return false;
    static const float kClipSpace[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    if (!IsIntersectsBlock(block, wvp, kClipSpace)) return false;

    const int blend = std::clamp(state.blend, 0, kBlendCount - 1);
    const int filter = std::clamp(state.filter, 0, kFilterCount - 1);
    glBindBuffer(GL_ARRAY_BUFFER, block.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, block.indexBuffer);
    Shaders::SetShaderAndWVP(_shaders[filter], wvp);
    Shaders::SetBlend(state.opaquePass ? Shaders::BLEND_OPAQUE : _blendFuncs[blend]);
    Shaders::SetTexture2D(0, block.texture);
    // With a vertex buffer bound, null is offset 0 into it, so the buffer must be bound before
    // this call.
    Shaders::SetVertexArray(nullptr);
    SetColorUniforms(state.color, state.param);
    auto draw = [](unsigned from, unsigned indexCount) {
        if (indexCount == 0) return;
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(from) * sizeof(uint16_t)));
        // Six indices make one rectangle of four vertices: 18 indices count as 12 vertices.
        host::FrameStats::AddDraw(1, indexCount / 6 * 4);
    };
    const bool separateAlpha = (block.flags & 3u) == BLOCK_PALETTE;
    // This case needs two calls, because it draws the ranges in the reverse of their buffer order,
    // the translucent one first.
    if (!state.opaquePass && !state.onlyTranslucent && separateAlpha) {
        draw(block.opaqueIndexCount, block.translucentIndexCount);
        draw(0, block.opaqueIndexCount);
    } else {
        draw(first, count);
    }
    // The other drawing helpers pass arrays in client memory; with a buffer left bound, GL would
    // read those pointers as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    Shaders::SetTexture2D(0, 0);
    return true;
}

// Tests run from cheap to costly: a corner or the centre inside the rectangle, bounding boxes
// apart, edges crossing, and last the block containing the rectangle. The texture size includes
// the margin, so the tested area is slightly larger than the picture and errs toward drawing.
bool Layer::IsIntersectsBlock(const Block& block, const Matrix& m, const float* rect) {
    const float ox = block.originX;
    const float oy = block.originY;
    const float w = block.textureWidth;
    const float h = block.textureHeight;
    const float corners[4][2] = {{ox, oy}, {ox + w, oy}, {ox + w, oy + h}, {ox, oy + h}};
    float px[4];
    float py[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0];
        const float y = corners[i][1];
        // A row vector times the matrix with z taken as 0, as the block's vertices have no depth.
        const float tx = x * m[0] + y * m[4] + m[12];
        const float ty = x * m[1] + y * m[5] + m[13];
        const float tw = x * m[3] + y * m[7] + m[15];
        // A corner at infinity cannot be placed; draw rather than lose the block.
        if (tw == 0.0f) return true;
        px[i] = tx / tw;
        py[i] = ty / tw;
    }
    const float left = rect[0];
    const float top = rect[1];
    const float right = rect[2];
    const float bottom = rect[3];
    auto inside = [&](float x, float y) { return x >= left && x <= right && y >= top && y <= bottom; };
    float cx = 0.0f;
    float cy = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (inside(px[i], py[i])) return true;
        cx += px[i];
        cy += py[i];
    }
    if (inside(cx * 0.25f, cy * 0.25f)) return true;
    const float minX = *std::min_element(px, px + 4);
    const float maxX = *std::max_element(px, px + 4);
    const float minY = *std::min_element(py, py + 4);
    const float maxY = *std::max_element(py, py + 4);
    // Boxes apart prove a miss, but touching boxes prove nothing for a rotated block, so the edges
    // are tested next.
    if (maxX < left || minX > right || maxY < top || minY > bottom) return false;

    auto cross = [](float ax, float ay, float bx, float by) { return ax * by - ay * bx; };
    auto segmentsMeet = [&](float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
        const float dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
        const float denominator = cross(dx1, dy1, dx2, dy2);
        // Parallel segments have no single crossing point and count as not meeting, which also
        // avoids dividing by zero.
        if (denominator == 0.0f) return false;
        // s and t are the positions of the crossing along each segment, and both must lie in 0 ...
        // 1. For (0,0)-(2,0) and (1,-1)-(1,1) the denominator is 4 and both come out as 0.5.
        const float s = cross(x3 - x1, y3 - y1, dx2, dy2) / denominator;
        const float t = cross(x3 - x1, y3 - y1, dx1, dy1) / denominator;
        return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
    };
    const float rx[4] = {left, right, right, left};
    const float ry[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        const int i2 = (i + 1) % 4;
        for (int j = 0; j < 4; ++j) {
            const int j2 = (j + 1) % 4;
            if (segmentsMeet(px[i], py[i], px[i2], py[i2], rx[j], ry[j], rx[j2], ry[j2])) {
                return true;
            }
        }
    }
    // A quad that contains the whole rectangle crosses none of its edges.
    auto quadContains = [&](float x, float y) {
        bool positive = false;
        bool negative = false;
        for (int i = 0; i < 4; ++i) {
            const int i2 = (i + 1) % 4;
            // A point inside lies on the same side of all four edges. Either side will do, since a
            // mirrored block runs its corners the other way round.
            const float side = cross(px[i2] - px[i], py[i2] - py[i], x - px[i], y - py[i]);
            positive = positive || side > 0.0f;
            negative = negative || side < 0.0f;
        }
        return !(positive && negative);
    };
    // No edges cross at this point, so the rectangle is wholly inside or wholly outside, and its
    // centre speaks for the rest.
    return quadContains((left + right) * 0.5f, (top + bottom) * 0.5f);
}

// Draws in the opaque pass only, because the texture fills the target with blending off. Alpha is
// multiplied into the colour, so a fading layer darkens toward black instead of showing what lies
// behind.
void Layer::RenderPreparedTexture(int order, bool opaquePass, RenderTexture* texture) {
    if (!opaquePass || texture == nullptr || !IsVisible()) return;
    const Color color = GetColor();
    const Color param = GetFilterParam();
    int filter = GetFilter();
    if (IsFilterNone(filter, param)) filter = 0;
    DrawTargetTexture(texture->GetTexture(), _shaders[filter],
                      color.Mul(Color(color.a, color.a, color.a, 1.0f)), param, order);
}

// Covers the 960 x 544 target with the whole texture. Shader, matrix, texture and mask are the
// caller's to set beforehand.
void Layer::DrawTargetQuad() {
    static const TargetVertex kQuad[4] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {kTargetWidth, 0.0f, 1.0f, 0.0f},
        {0.0f, kTargetHeight, 0.0f, 1.0f},
        {kTargetWidth, kTargetHeight, 1.0f, 1.0f},
    };
    Shaders::SetVertexArray(kQuad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    host::FrameStats::AddDraw(1, 4);
}

void Layer::DrawTargetTexture(unsigned texture, Shaders::SHADER shader, const Color& color,
                              const Color& param, int order) {
    // Shifts 0 ... 960 and 0 ... 544 to the centred -480 ... 480 and -272 ... 272 that the ortho
    // matrix expects.
    Shaders::SetShaderAndWVP(shader, Matrix::Translation(-480.0f, -272.0f, 0.0f).Mul(GetOrthoMatrix()));
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    Shaders::SetTexture2D(0, texture);
    SetColorUniforms(color, param);
    // The mask keeps the quad off pixels that already hold this order or a higher one, and marks
    // the rest so that FillBG leaves them alone.
    BeginMask(order, false, false);
    DrawTargetQuad();
    EndMask();
}

}  // namespace rinto
