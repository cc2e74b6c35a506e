/*
 * Shows a row of cards that each switch one bit of a mask. Keys and taps both go through Toggle,
 * which flips the bit and reports the whole mask through Notify. The cursor also decides which
 * card lies on top, and drawing and hit testing share DrawOrder so that they agree on it.
 */
#include "ui/VoiceMenuItem.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "base/Rect.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

// The cards share 1568 units, at most a card's width apart, and end where a full row would.
constexpr int kRowWidth = 1568;
// Integer division: nine cards get 174 units each. Cards wider than that overlap, which is why
// their order matters.
constexpr int kSpacing = std::min(kRowWidth / VoiceMenuItem::kCards, VoiceMenuItem::kCardWidth);
constexpr int kFirstLeft = kRowWidth - kSpacing * VoiceMenuItem::kCards + VoiceMenuItem::kCardWidth;
// The characters with a voice of their own; the last card has none.
constexpr int kVoicedCards = 8;
// Sprite "voice_on"/"voice_off"/"voice_flash": the nine cards side by side.
constexpr float kCardShare = 1.0f / VoiceMenuItem::kCards;
// The cursor's card is lit this much while the item has the focus, so the keys show where they act.
constexpr float kCursorLight = 0.3f;

}  // namespace

VoiceMenuItem::VoiceMenuItem(ConfigMenu* menu, int y, int row, u32 mask, Changed changed)
    : MenuItem(menu, y, std::move(changed)), row_(row), mask_(mask) {}

int VoiceMenuItem::CardLeft(int card) {
    return kFirstLeft + kSpacing * card;
}

// Sorts by falling distance from the cursor, so its card comes last and lies on top. With the
// cursor on 2 the order is 8, 7, 6, 5, 0, 4, 1, 3, 2; the stable sort puts the right one of two
// equally distant cards above the left.
std::array<int, VoiceMenuItem::kCards> VoiceMenuItem::DrawOrder() const {
    std::array<int, kCards> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return std::abs(a - cursor_) > std::abs(b - cursor_); });
    return order;
}

int VoiceMenuItem::GetCard(int x, int y) const {
    if (y < y_ + kCardTop || y >= y_ + kCardTop + kCardHeight) return -1;
    const std::array<int, kCards> order = DrawOrder();
    // Goes backwards through the drawing order, so where cards overlap the visible one is hit.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (x >= CardLeft(*it) && x < CardLeft(*it) + kCardWidth) return *it;
    }
    return -1;
}

void VoiceMenuItem::Toggle(int card) {
    ConfigMenu::Flash(highlights_[static_cast<size_t>(card)]);
    cursor_ = card;
    // Flips this card's bit alone: card 3 changes the mask by 8.
    mask_ ^= 1u << card;
    Notify(static_cast<int>(mask_));
}

bool VoiceMenuItem::Key(const Pad::KeyData& keys) {
    if (Pressed(keys, Pad::KEY_DECIDE)) {
        Toggle(cursor_);
        PlaySysSound(SYSSE_DECIDE, 1);
        return true;
    }
    int step = 0;
    if (Pressed(keys, Pad::KEY_LEFT)) step -= 1;
    if (Pressed(keys, Pad::KEY_RIGHT)) step += 1;
    // Left and right together cancel out and count as no key.
    if (step == 0) return false;
    // Wraps at both ends; adding kCards first keeps the remainder from going negative, so 0 - 1 +
    // 9 gives 8.
    cursor_ = (cursor_ + step + kCards) % kCards;
    PlaySysSound(SYSSE_MOVE, 1);
    return true;
}

void VoiceMenuItem::TouchDown(int x, int y) {
    pressed_ = GetCard(x, y);
}

void VoiceMenuItem::TouchUp() {
    pressed_ = -1;
}

void VoiceMenuItem::ShowPress(int, int) {
    if (pressed_ < 0) return;
    ConfigMenu::Light(highlights_[static_cast<size_t>(pressed_)]);
    // Moving the cursor also brings the pressed card to the front.
    cursor_ = pressed_;
}

void VoiceMenuItem::Tap(int, int) {
    if (pressed_ < 0) return;
    const int card = pressed_;
    Toggle(card);
    if (card < kVoicedCards) {
        // Asked after Toggle, so the voice fits the new state.
        PlaySysVoiceWithChar(IsOn(card) ? kSituationOn : kSituationOff, card, 1);
    } else {
        PlaySysSound(SYSSE_DECIDE, 1);
    }
}

// Gives up the press, so a tap that follows finds no card.
bool VoiceMenuItem::Scroll(int, int, int, int) {
    if (pressed_ >= 0) ConfigMenu::Release(highlights_[static_cast<size_t>(pressed_)]);
    pressed_ = -1;
    return false;
}

void VoiceMenuItem::Update(float frames) {
    for (Mover& highlight : highlights_) highlight.Update(frames);
}

void VoiceMenuItem::Render() {
    const ConfigMenu::Sprites& sprites = menu_->GetSprites();
    const float top = static_cast<float>(y_ + kCardTop);
    menu_->DrawBase(y_, kHeight, focused_);
    menu_->DrawLeft(y_, row_, 4);
    for (int card : DrawOrder()) {
        float light = 0.5f * highlights_[static_cast<size_t>(card)].GetCurrentPos();
        // A minimum, not a sum: a highlight of 0.4 gives 0.2 and is raised to 0.3, while a full
        // one keeps its 0.5.
        if (focused_ && card == cursor_) light = std::max(light, kCursorLight);
        const float u0 = static_cast<float>(card) * kCardShare;
        DrawBlendedSprite(IsOn(card) ? sprites.voiceOn : sprites.voiceOff, sprites.voiceFlash,
                          Rect(static_cast<float>(CardLeft(card)), top, kCardWidth, kCardHeight),
                          UVRect{u0, 0, u0 + kCardShare, 1}, 0xFFFFFFFF, light, Shaders::BLEND_ALPHA);
    }
}

}  // namespace rinto
