#include "ui/ScrollBar.h"

#include <algorithm>

#include "base/Size.h"
#include "graphics/TXA4.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

// The caps' share of the sprite's length.
constexpr float kCapU = 0.3125f;

// A strip from `begin` to `end` along the bar, in bar coordinates (x along, y across).
void DrawStrip(unsigned texture, float begin, float end, float v0, float v1) {
    const float xs[4] = {begin, begin + ScrollBar::kCap, end - ScrollBar::kCap, end};
    const float us[4] = {0, kCapU, 1 - kCapU, 1};
    const float ys[2] = {0, ScrollBar::kWidth};
    const float vs[2] = {v0, v1};
    DrawSpriteGrid(texture, xs, us, 4, ys, vs, 2, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
}

}  // namespace

void ScrollBar::SetLength(float length, int orientation) {
    length_ = std::max(length, kMinLength);
    vertical_ = orientation != 0;
}

ScrollBar::Span ScrollBar::GetTrack() const {
    return Span{0, length_};
}

bool ScrollBar::GetThumb(Span& thumb) const {
    const float range = info_.total - info_.minimum;
    if (!(range > 0) || length_ < kMinThumbLength) return false;
    const float begin = std::clamp((info_.position - info_.minimum) / range, 0.0f, 1.0f);
    const float end = std::clamp((info_.position + info_.view - info_.minimum) / range, begin, 1.0f);
    const float travel = length_ - kMinThumbLength;
    thumb.begin = begin * travel;
    thumb.end = end * travel + kMinThumbLength;
    return true;
}

void ScrollBar::Render(const Size& size) const {
    RenderWithWVP(Matrix::OrthoOffCenter(0, size.width, size.height, 0, -1, 1));
}

void ScrollBar::RenderWithWVP(const Matrix& wvp) const {
    if (!g_sysTex) return;
    const unsigned texture = g_sysTex->GetTextureByName(type_ == 1 ? "scroll2" : "scroll");
    if (!texture) return;
    // The strips are laid out along x; the vertical bar swaps the axes (turning and mirroring).
    const Matrix swap(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Matrix place = Matrix::Translation(location_.x, location_.y, 0).Mul(wvp);
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, vertical_ ? swap.Mul(place) : place);
    const Span track = GetTrack();
    DrawStrip(texture, track.begin, track.end, 0, 0.5f);
    Span thumb;
    if (GetThumb(thumb)) DrawStrip(texture, thumb.begin, thumb.end, 0.5f, 1);
}

}  // namespace rinto
