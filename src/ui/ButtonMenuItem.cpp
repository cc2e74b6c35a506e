/*
 * Implements a settings row of side-by-side options, one of which is picked. value_ is the picked
 * option, cursor_ the one pointed at, and pressed_ the one a touch began on. Keys and taps both
 * end in Pick, which stores the choice, notifies the owner and plays the sound. TouchDown has to
 * come before ShowPress, Tap or Scroll, since these act on pressed_ and ignore where the finger is
 * now.
 */
#include "ui/ButtonMenuItem.h"

#include <algorithm>
#include <utility>

#include "base/Rect.h"
#include "sound/SystemSound.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

// Sprite "right": two columns (picked, not picked) of 13 rows of 80.
constexpr float kLabelRows = 13;

int Count(const std::vector<int>& labels) {
    return static_cast<int>(labels.size());
}

}  // namespace

// The initializers rely on the members' declaration order: labels_ is filled first, and value_,
// cursor_ and highlights_ are worked out from it. The inner max keeps the clamp's upper bound at 0
// for an empty list, as std::clamp with a bound of -1 below 0 is undefined.
ButtonMenuItem::ButtonMenuItem(ConfigMenu* menu, int y, int row, std::vector<int> labels, int value,
                               Changed changed)
    : MenuItem(menu, y, std::move(changed)),
      row_(row),
      labels_(std::move(labels)),
      value_(std::clamp(value, 0, std::max(Count(labels_) - 1, 0))),
      cursor_(value_),
      highlights_(labels_.size()) {}

// With two options, option 0 is at 1488 - 280 = 1208 and option 1 at 1488.
int ButtonMenuItem::OptionLeft(int option) const {
    return kLastLeft - kSpacing * (Count(labels_) - 1 - option);
}

int ButtonMenuItem::GetOption(int x, int y) const {
    if (!Contains(y)) return -1;
    for (int i = 0; i < Count(labels_); ++i) {
        // Options are 256 wide but 280 apart, so a touch in the 24 between them picks nothing.
        if (x >= OptionLeft(i) && x < OptionLeft(i) + kWidth) return i;
    }
    return -1;
}

void ButtonMenuItem::FocusIn() {
    MenuItem::FocusIn();
    cursor_ = value_;
}

// Both fields are set before Notify, so a callback that reads the item back finds the new choice.
void ButtonMenuItem::Pick(int option, const char* sound) {
    value_ = option;
    cursor_ = option;
    Notify(value_);
    PlaySysSound(sound, 1);
}

bool ButtonMenuItem::Key(const Pad::KeyData& keys) {
    const int last = Count(labels_) - 1;
    if (last < 0) return false;
    if (Pressed(keys, Pad::KEY_DECIDE)) {
        // Decide wraps from the last option to the first, while left and right stop at the ends.
        const int next = value_ < last ? value_ + 1 : 0;
        ConfigMenu::Flash(highlights_[static_cast<size_t>(next)]);
        Pick(next, SYSSE_DECIDE);
        return true;
    }
    int next = value_;
    if (Pressed(keys, Pad::KEY_LEFT)) next = std::max(value_ - 1, 0);
    if (Pressed(keys, Pad::KEY_RIGHT)) next = std::min(value_ + 1, last);
    // At an end the key changes nothing, so there is no sound or notification and the key is
    // reported as unused.
    if (next == value_) return false;
    Pick(next, SYSSE_MOVE);
    return true;
}

void ButtonMenuItem::TouchDown(int x, int y) {
    pressed_ = GetOption(x, y);
}

void ButtonMenuItem::TouchUp() {
    pressed_ = -1;
}

void ButtonMenuItem::ShowPress(int, int) {
    if (pressed_ < 0) return;
    ConfigMenu::Light(highlights_[static_cast<size_t>(pressed_)]);
    // Only the cursor moves; the setting changes on the tap.
    cursor_ = pressed_;
}

void ButtonMenuItem::Tap(int, int) {
    if (pressed_ < 0) return;
    ConfigMenu::Flash(highlights_[static_cast<size_t>(pressed_)]);
    // The option already picked is picked again and clicks all the same: the tap was heard.
    Pick(pressed_, SYSSE_DECIDE);
}

bool ButtonMenuItem::Scroll(int, int, int, int) {
    // A drag gives up the pressed option, so a tap after it would pick nothing, and the cursor
    // returns to the picked one.
    if (pressed_ >= 0) ConfigMenu::Release(highlights_[static_cast<size_t>(pressed_)]);
    pressed_ = -1;
    cursor_ = value_;
    return false;
}

void ButtonMenuItem::Update(float frames) {
    for (Mover& highlight : highlights_) highlight.Update(frames);
}

void ButtonMenuItem::Render() {
    const ConfigMenu::Sprites& sprites = menu_->GetSprites();
    const float t = static_cast<float>(y_);
    menu_->DrawBase(y_, kHeight, focused_);
    menu_->DrawLeft(y_, row_, 4);
    for (int i = 0; i < Count(labels_); ++i) {
        const float x = static_cast<float>(OptionLeft(i));
        const bool picked = i == value_;
        // The button sprite is cut in thirds: the first for the picked option, the second for the
        // others.
        const float u0 = picked ? 0.0f : 1.0f / 3.0f;
        DrawBlendedSprite(sprites.button, sprites.buttonFlash, Rect(x, t + 5, kWidth, 92),
                          UVRect{u0, 0, u0 + 1.0f / 3.0f, 1}, 0xFFFFFFFF, 0.5f * GetHighlight(i),
                          Shaders::BLEND_ALPHA);
        // The label's row is chosen by its number, so kRowOff (1) starts at v = 1/13; the column
        // tells picked from not picked.
        const float v0 = static_cast<float>(labels_[static_cast<size_t>(i)]) / kLabelRows;
        DrawSprite(sprites.right, Rect(x, t + 9, kWidth, 80),
                   UVRect{picked ? 0.0f : 0.5f, v0, picked ? 0.5f : 1.0f, v0 + 1 / kLabelRows}, 0xFFFFFFFF,
                   Shaders::BLEND_ALPHA);
    }
}

}  // namespace rinto
