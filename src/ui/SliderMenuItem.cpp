/*
 * Turns key presses and sideways drags into a value and draws the knob where that value puts it.
 * Keys and drags both end in SetValue, which clamps and reports only a real change. A drag starts
 * in ShowPress or Scroll and lasts until the next TouchUp or TouchDown.
 */
#include "ui/SliderMenuItem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/Rect.h"
#include "sound/SystemSound.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

// Rows of sprite "slider" (208 high): the track on top, then the captions of the three styles,
// 48 rows each; the knob sits in the left columns beside the captions.
constexpr float kSliderRows = 208;
constexpr float kTrackRows = 64;
constexpr float kCaptionTop = 64;
constexpr float kCaptionRows = 48;

}  // namespace

SliderMenuItem::SliderMenuItem(ConfigMenu* menu, int y, int row, int style, int value, Changed changed)
    : MenuItem(menu, y, std::move(changed)),
      row_(row),
      style_(style),
      value_(std::clamp(value, 0, kMaxValue)) {}

bool SliderMenuItem::OnKnob(int x, int y) const {
    return x >= KnobLeft() && x < KnobLeft() + kKnobTouchWidth && Contains(y);
}

void SliderMenuItem::StartDrag() {
    dragging_ = true;
    dragStartValue_ = value_;
    dragUnits_ = 0;
}

void SliderMenuItem::SetValue(int value) {
    value = std::clamp(value, 0, kMaxValue);
    if (value == value_) return;
    value_ = value;
    Notify(value_);
}

bool SliderMenuItem::Key(const Pad::KeyData& keys) {
    int step = 0;
    if (Pressed(keys, Pad::KEY_LEFT)) step -= ConfigMenu::kKeyStep;
    if (Pressed(keys, Pad::KEY_RIGHT)) step += ConfigMenu::kKeyStep;
    const int before = value_;
    // Both keys together give step 0. From 98 a right press still reaches 100 and sounds; at 100
    // nothing changes and the result is false.
    SetValue(value_ + step);
    if (value_ == before) return false;
    PlaySysSound(SYSSE_MOVE, 1);
    return true;
}

void SliderMenuItem::TouchDown(int, int) {
    dragging_ = false;
}

void SliderMenuItem::TouchUp() {
    dragging_ = false;
}

void SliderMenuItem::ShowPress(int x, int y) {
    // Once the drag has started here, a following Scroll skips the angle test.
    if (OnKnob(x, y)) StartDrag();
}

bool SliderMenuItem::Scroll(int x0, int y0, int x1, int y1) {
    if (!dragging_) {
        if (!OnKnob(x0, y0)) return false;
        // The angle runs from 0 (right) to 180 (left): 10 across and 8 down is about 39 degrees
        // and taken, 10 and 9 about 42 and refused.
        const double degrees = std::abs(std::atan2(y1 - y0, x1 - x0)) * 180.0 / 3.14159265358979323846;
        if (degrees >= kDragAngle && degrees <= 180.0 - kDragAngle) return false;
        StartDrag();
    }
    // Summing from the start of the drag keeps remainders: two moves of 3 units make one step. The
    // sum is not clamped: from 95, 60 units right show 100, and the first 30 units back change
    // nothing.
    dragUnits_ += x1 - x0;
    SetValue(dragStartValue_ + dragUnits_ / kUnitsPerStep);
    return true;
}

void SliderMenuItem::Render() {
    const ConfigMenu::Sprites& sprites = menu_->GetSprites();
    const float t = static_cast<float>(y_);
    menu_->DrawBase(y_, kHeight, focused_);
    menu_->DrawLeft(y_, row_, 2);
    // Style 1, for example, takes rows 112 to 160 of the 208.
    const float v0 = (static_cast<float>(style_) * kCaptionRows + kCaptionTop) / kSliderRows;
    const float v1 = v0 + kCaptionRows / kSliderRows;
    DrawSprite(sprites.slider, Rect(1104, t + 10, 160, 48), UVRect{0.2f, v0, 0.45f, v1}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
    DrawSprite(sprites.slider, Rect(1584, t + 10, 160, 48), UVRect{0.45f, v0, 0.7f, v1}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
    DrawSprite(sprites.slider, Rect(1104, t + 28, 640, 64), UVRect{0, 0, 1, kTrackRows / kSliderRows},
               0xFFFFFFFF, Shaders::BLEND_ALPHA);
    DrawSprite(sprites.slider, Rect(static_cast<float>(KnobLeft()), t + 16, kKnobSize, kKnobSize),
               UVRect{0.1f, 128 / kSliderRows, 0.2f, 192 / kSliderRows}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
}

}  // namespace rinto
