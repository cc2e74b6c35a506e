/*
 * A settings row that steps a value round a ring of ten and draws its name from one tall sprite.
 * TouchDown stores the arrow under the finger in pressed_, and ShowPress, Tap and Scroll act on
 * that arrow, not on their own coordinates. Tap must therefore arrive before TouchUp, which clears
 * it. Touch and keys both change the value through Step, which also tells the listener.
 */
#include "ui/SystemVoiceMenuItem.h"

#include <algorithm>
#include <utility>

#include "base/Rect.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

// Sprite "sysvoice" (560 rows): the frame on top, then the ten names of 48 rows.
constexpr float kSysVoiceRows = 560;
constexpr float kFrameRows = 72;
constexpr float kNameTop = 80;
// The last name ends exactly at the sprite's foot: 80 + 10 * 48 = 560. Another value needs a
// taller sprite and a new row total.
constexpr float kNameRows = 48;
// The name's share of the sprite's width.
constexpr float kNameShare = 350.0f / 494.0f;

}  // namespace

SystemVoiceMenuItem::SystemVoiceMenuItem(ConfigMenu* menu, int y, int row, int value, Changed changed)
    : MenuItem(menu, y, std::move(changed)), row_(row), value_(std::clamp(value, 0, kValues - 1)) {}

int SystemVoiceMenuItem::GetArrow(int x, int y) const {
    if (!Contains(y)) return ARROW_NONE;
    // The end columns are exclusive: 1313 is still the left arrow, 1314 is not.
    if (x >= kLeftArrowBegin && x < kLeftArrowEnd) return ARROW_LEFT;
    if (x >= kRightArrowBegin && x < kRightArrowEnd) return ARROW_RIGHT;
    return ARROW_NONE;
}

void SystemVoiceMenuItem::Step(int step) {
    // Adding kValues keeps the remainder from going negative: from 0 a step of -1 gives 9, and
    // from 9 a step of 1 gives 0.
    value_ = (value_ + step + kValues) % kValues;
    Notify(value_);
}

bool SystemVoiceMenuItem::Key(const Pad::KeyData& keys) {
    int step = 0;
    if (Pressed(keys, Pad::KEY_LEFT)) step -= 1;
    if (Pressed(keys, Pad::KEY_RIGHT)) step += 1;
    // Left and right pressed together cancel out: the value stays, nobody is notified and the key
    // counts as unused.
    if (step == 0) return false;
    Step(step);
    PlaySysSound(SYSSE_MOVE, 1);
    return true;
}

void SystemVoiceMenuItem::TouchDown(int x, int y) {
    pressed_ = GetArrow(x, y);
}

void SystemVoiceMenuItem::TouchUp() {
    pressed_ = ARROW_NONE;
}

void SystemVoiceMenuItem::ShowPress(int, int) {
    // The test guards the index, since ARROW_NONE is -1 and would reach far outside the array.
    if (pressed_ != ARROW_NONE) ConfigMenu::Light(highlights_[static_cast<size_t>(pressed_)]);
}

void SystemVoiceMenuItem::Tap(int, int) {
    if (pressed_ == ARROW_NONE) return;
    ConfigMenu::Flash(highlights_[static_cast<size_t>(pressed_)]);
    // Steps before the sound, so the voice heard is that of the character just chosen, not the one
    // left behind.
    Step(pressed_ == ARROW_LEFT ? -1 : 1);
    if (value_ < kSysVoiceRandom) {
        PlaySysVoiceWithChar(kSituation, value_, 1);
    } else {
        PlaySysSound(SYSSE_DECIDE, 1);
    }
}

bool SystemVoiceMenuItem::Scroll(int, int, int, int) {
    if (pressed_ != ARROW_NONE) ConfigMenu::Release(highlights_[static_cast<size_t>(pressed_)]);
    // Forgetting the arrow turns a later Tap of the same touch into nothing, so dragging the list
    // does not change the value.
    pressed_ = ARROW_NONE;
    return false;
}

void SystemVoiceMenuItem::Update(float frames) {
    for (Mover& highlight : highlights_) highlight.Update(frames);
}

void SystemVoiceMenuItem::Render() {
    const ConfigMenu::Sprites& sprites = menu_->GetSprites();
    const float t = static_cast<float>(y_);
    menu_->DrawBase(y_, kHeight, focused_);
    menu_->DrawLeft(y_, row_, 4);
    DrawSprite(sprites.sysVoice, Rect(1250, t + 14, 494, 72), UVRect{0, 0, 1, kFrameRows / kSysVoiceRows},
               0xFFFFFFFF, Shaders::BLEND_ALPHA);
    // Value 3 starts at row 3 * 48 + 80 = 224, so v0 is 224 / 560 = 0.4.
    const float v0 = (static_cast<float>(value_) * kNameRows + kNameTop) / kSysVoiceRows;
    DrawSprite(sprites.sysVoice, Rect(1322, t + 26, 350, 48),
               UVRect{0, v0, kNameShare, v0 + kNameRows / kSysVoiceRows}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    // The flash sprite is mixed in by half at most, when the highlight stands at 1. Each arrow
    // uses its own half of the shared sprite.
    DrawBlendedSprite(sprites.lr, sprites.lrFlash, Rect(1268, t + 18, 32, 64), UVRect{0, 0, 0.5f, 1},
                      0xFFFFFFFF, 0.5f * highlights_[ARROW_LEFT].GetCurrentPos(), Shaders::BLEND_ALPHA);
    DrawBlendedSprite(sprites.lr, sprites.lrFlash, Rect(1694, t + 18, 32, 64), UVRect{0.5f, 0, 1, 1},
                      0xFFFFFFFF, 0.5f * highlights_[ARROW_RIGHT].GetCurrentPos(), Shaders::BLEND_ALPHA);
}

}  // namespace rinto
