/*
 * Shows the layers behind it through a wobbling grid. PrepareTexture draws those layers into a
 * texture, Update lets each grid point drift toward a moving random target, and Render draws the
 * texture twice over the displaced mesh, the second time translucent and displaced twice as far.
 * Nothing is drawn before the first PrepareTexture.
 */
#include "layers/UrurunEffectLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "graphics/DepthStencil.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "host/FrameStats.h"
#include "layers/LayerRandom.h"

namespace rinto {
namespace {

constexpr float kTwoPi = 6.2831855f;
// Share of the remaining distance covered per Update call, whatever its frame count: a point 10
// units off moves 0.25 first and needs about 27 calls for half the way.
constexpr float kFollow = 0.025f;
constexpr float kPhasePerRow = 20.0f;
constexpr int kCells = (UrurunEffectLayer::kColumns - 1) * (UrurunEffectLayer::kRows - 1);

struct MeshVertex {
    float x, y, u, v;
};

// Two triangles per cell over the row-major grid points, the same for both meshes.
const GLushort* CellIndices() {
    // Built on first use and kept for the life of the program, so the returned pointer stays
    // valid. Indices are 16 bits wide, so the grid may not exceed 65536 points.
    static const auto indices = [] {
        std::vector<GLushort> list;
        list.reserve(size_t(kCells) * 6);
        for (int k = 0; k + 1 < UrurunEffectLayer::kRows; ++k) {
            for (int i = 0; i + 1 < UrurunEffectLayer::kColumns; ++i) {
                const auto at = [](int column, int row) {
                    return GLushort(row * UrurunEffectLayer::kColumns + column);
                };
                list.insert(list.end(), {at(i, k), at(i + 1, k), at(i, k + 1), at(i, k + 1), at(i + 1, k),
                                         at(i + 1, k + 1)});
            }
        }
        return list;
    }();
    return indices.data();
}

}  // namespace

UrurunEffectLayer::UrurunEffectLayer(int kind, const Layer* previous, uint32_t seed)
    : EffectLayer(previous), kind_(kind) {
    LayerRandom random(seed);
    // With Uniform() in 0 ... 1, a scale of 0.1 gives offsets from -12.8 to 12.8.
    auto spread = [&random](float scale) { return (random.Uniform() * 256.0f - 128.0f) * scale; };
    if (kind_ == 1) {
        for (int k = 0; k < kRows; ++k) {
            // Kind 1 adds a vertical wave of height 8 that repeats every 14 rows.
            const float wave = 8.0f * std::sin(kTwoPi * float(k) / 14.0f);
            for (int i = 0; i < kColumns; ++i) {
                // x and y are drawn in separate statements because C++ leaves the evaluation order
                // of function arguments open; this way a given random sequence always yields the
                // same grid.
                const float x = spread(0.08f);
                const float y = spread(0.06f) - wave;
                targets_[i][k] = Point(x, y);
            }
        }
    } else {
        for (int i = 0; i < kColumns; ++i) {
            for (int k = 0; k < kRows; ++k) {
                const float x = spread(0.1f);
                const float y = spread(0.1f);
                targets_[i][k] = Point(x, y);
            }
        }
    }
    // The second half repeats the first, so GetTarget can add a shift of up to kRows - 1 to a row
    // without wrapping the index.
    for (auto& column : targets_) std::copy(column, column + kRows, column + kRows);
}

UrurunEffectLayer::UrurunEffectLayer(const UrurunEffectLayer* source)
    : EffectLayer(source), kind_(source->kind_), phase_(source->phase_) {
    // Taking over the current offsets and phase lets the copy go on without a jump. The render
    // texture is not copied; the copy makes its own in PrepareTexture.
    std::copy(std::begin(source->displacement_), std::end(source->displacement_), displacement_);
    for (int i = 0; i < kColumns; ++i)
        std::copy(source->targets_[i], source->targets_[i] + 2 * kRows, targets_[i]);
}

UrurunEffectLayer::~UrurunEffectLayer() = default;

std::unique_ptr<Layer> UrurunEffectLayer::Clone() const {
    return std::make_unique<UrurunEffectLayer>(this);
}

Point UrurunEffectLayer::GetTarget(int column, int row) const {
    // Phase 45 gives a shift of 2, so row 3 takes the target stored for row 5. The clamp keeps the
    // index inside the doubled column.
    const int shift = std::clamp(int(std::floor(phase_ / kPhasePerRow)), 0, kRows - 1);
    return targets_[column][row + shift];
}

void UrurunEffectLayer::Update(float frames) {
    EffectLayer::Update(frames);
    // Kind 1 moves its targets one row toward row 0 every 20 frames; the other kinds move theirs
    // the opposite way at half that speed.
    if (kind_ == 1) {
        phase_ += frames;
        while (phase_ >= kPhaseCycle) phase_ -= kPhaseCycle;
    } else {
        phase_ -= 0.5f * frames;
        while (phase_ < 0.0f) phase_ += kPhaseCycle;
    }
    // NaN leaves both loops at once, as its comparisons are false, and would otherwise persist and
    // reach the integer conversion in GetTarget.
    if (!std::isfinite(phase_)) phase_ = kPhaseStart;
    for (int k = 0; k < kRows; ++k) {
        for (int i = 0; i < kColumns; ++i) {
            Point& d = displacement_[k * kColumns + i];
            const Point target = GetTarget(i, k);
            d = Point(d.x + (target.x - d.x) * kFollow, d.y + (target.y - d.y) * kFollow);
        }
    }
}

void UrurunEffectLayer::PrepareTexture(const RenderParam& param, const std::vector<Layer*>& behind) {
    // The target is made on first use and keeps the frame size of that moment.
    if (!texture_) {
        unsigned width = 0;
        unsigned height = 0;
        GetFrameSize(width, height);
        texture_ = std::make_unique<RenderTexture>(width, height);
        depthStencil_ = std::make_unique<DepthStencil>(width, height);
    }
    const BoundTarget bound = BeginTarget(framebuffer_.GetName(), *texture_, *depthStencil_);
    ClearTarget(true);
    RenderLayers(UpdateRenderParam(param), behind, 1);
    // Has to run before EndTarget, while the texture is still the bound target.
    PostProcess(GetColor(), GetFilter(), GetFilterParam());
    prepared_ = true;
    EndTarget(bound);
}

void UrurunEffectLayer::DrawMesh(float share) const {
    MeshVertex vertices[kColumns * kRows];
    for (int k = 0; k < kRows; ++k) {
        for (int i = 0; i < kColumns; ++i) {
            const Point d = displacement_[k * kColumns + i];
            float x = float(i) * kSpacing + d.x * share;
            float y = float(k) * kSpacing + d.y * share;
            // Border points keep their place across the edge and may only slide along it, so the
            // outline of the mesh stays a full rectangle.
            if (i == 0 || i == kColumns - 1) x = float(i) * kSpacing;
            if (k == 0 || k == kRows - 1) y = float(k) * kSpacing;
            // Texture coordinates come from the undisplaced grid, so moving a point stretches the
            // picture around it.
            vertices[k * kColumns + i] = {x, y, float(i) * kSpacing / kGridWidth,
                                          float(k) * kSpacing / kGridHeight};
        }
    }
    Shaders::SetVertexArray(vertices);
    // With a buffer bound, the last argument of glDrawElements would be read as an offset into it
    // instead of an address.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDrawElements(GL_TRIANGLES, kCells * 6, GL_UNSIGNED_SHORT, CellIndices());
    host::FrameStats::AddDraw(1, kColumns * kRows);
}

void UrurunEffectLayer::Render(const RenderParam& /*parent*/, int order, bool opaquePass) {
    if (!opaquePass || !prepared_ || !IsVisible()) return;
    // A mesh of 1280 x 896 units shrinks to 960 x 544 and is then centred on the origin.
    const Matrix wvp = Matrix::Scaling(0.75f, 0.60714287f, 1.0f)
                           .Mul(Matrix::Translation(-480.0f, -272.0f, 0.0f))
                           .Mul(GetOrthoMatrix());
    Shaders::SetShaderAndWVP(Shaders::SHADER_LAYER_NORMAL, wvp);
    Shaders::SetTexture2D(0, texture_->GetTexture());
    const int colorLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR);
    const int paramLocation = Shaders::GetUniformLocation(Shaders::UNIFORM_PARAM);
    if (paramLocation >= 0) glUniform4f(paramLocation, 1.0f, 1.0f, 1.0f, 1.0f);

    if (colorLocation >= 0) glUniform4f(colorLocation, 1.0f, 1.0f, 1.0f, 1.0f);
    Shaders::SetBlend(Shaders::BLEND_OPAQUE);
    BeginMask(order, false, false);
    DrawMesh(0.5f);
    EndMask();

    // Over the calm copy only: layers in front already stamped a higher order, and this pass
    // must neither paint over them nor stamp anything itself.
    if (colorLocation >= 0) glUniform4f(colorLocation, 1.0f, 1.0f, 1.0f, kSecondMeshAlpha);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);
    BeginMask(order, true, false);
    glStencilMask(0x00);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawMesh(1.0f);
    // The mask is opened again because it would also block later stencil writes and clears.
    glStencilMask(0xFF);
    EndMask();
    // Takes the texture off the unit so it is no longer set for sampling when PrepareTexture next
    // draws into it.
    Shaders::SetTexture2D(0, 0);
}

}  // namespace rinto
