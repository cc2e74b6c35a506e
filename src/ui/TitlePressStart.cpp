/*
 * Fades a prompt in, waits for a tap or key and hands over to the title. Both inputs meet in
 * Decide, which only starts the fade-out; Update watches that fade and calls the title's
 * MenuItemIn when it is over.
 */
#include "ui/TitlePressStart.h"

#include <algorithm>
#include <cmath>

#include "app/Pad.h"
#include "base/Rect.h"
#include "graphics/TXA4.h"
#include "sound/SystemSound.h"
#include "ui/SpriteDraw.h"

namespace rinto {

Title::PressStart::PressStart(Title* title) : title_(title), recognizer_(this) {
    fade_.Start(1, kFadeRate, Mover::FLAG_RATE);
}

bool Title::PressStart::UI(bool active) {
    // Once decided, the recognizer stays cancelled through the whole fade-out.
    if (!active || decided_) {
        recognizer_.Cancel();
        return false;
    }
    if (!recognizer_.Update() && Pad::IsKeyPressed(Pad::KEY_DECIDE)) Decide();
    return false;
}

void Title::PressStart::Decide() {
    if (decided_) return;
    decided_ = true;
    PlaySysSound(SYSSE_DECIDE, 1);
    fade_.Start(0, kFadeRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

void Title::PressStart::Update(float frames) {
    fade_.Update(frames);
    pulse_ += frames / kPulseFrames;
    // done_ is set in the same step, so the menu is brought in just once.
    if (decided_ && !done_ && !fade_.IsMoving()) {
        done_ = true;
        title_->MenuItemIn();
    }
}

float Title::PressStart::GetAlpha() const {
    constexpr float kTwoPi = 6.2831853f;
    // Swings between 0.3 and 1, peaking a quarter pulse in, at 20 frames. Only the fraction of
    // pulse_ goes into the sine, which keeps its argument within one turn.
    const float pulse = 0.65f + 0.35f * std::sin(kTwoPi * (pulse_ - std::floor(pulse_)));
    return std::clamp(fade_.GetCurrentPos(), 0.0f, 1.0f) * pulse;
}

void Title::PressStart::Render() {
    const TXA4* atlas = title_->GetAtlas();
    if (!atlas) return;
    Shaders::SetWVP(ScreenProjection());
    DrawSprite(atlas->GetTextureByName("start"), Rect(656, 816, 608, 48), UVRect{}, AlphaColor(GetAlpha()),
               Shaders::BLEND_ALPHA);
}

// Any place on the screen will do.
bool Title::PressStart::OnBegin(GestureRecognizer*, int, int) {
    return true;
}

void Title::PressStart::OnEnd(GestureRecognizer*) {}

void Title::PressStart::OnShowPress(GestureRecognizer*, int, int) {}

void Title::PressStart::OnTap(GestureRecognizer*, int, int) {
    Decide();
}

void Title::PressStart::OnLongPress(GestureRecognizer*, int, int) {}

void Title::PressStart::OnScroll(GestureRecognizer*, int, int, int, int) {}

void Title::PressStart::OnFling(GestureRecognizer*, int, int) {}

void Title::PressStart::OnCancel(GestureRecognizer*) {}

}  // namespace rinto
