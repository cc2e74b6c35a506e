/*
 * Follows a touch from its start to its end and draws the button to match. pressed_ links the two
 * halves: the touch handlers set it, Draw picks the look from it.
 */
#include "host/ButtonWidget.h"

#include <memory>

#include "host/NineSliceImage.h"
#include "host/TextWidget.h"

namespace host {

ButtonWidget::ButtonWidget(const std::string& caption, float width, float height, float fontSize) {
    SetSize(width, height);
    caption_ = AddChild(std::make_unique<TextWidget>(caption, fontSize));
    // The anchor is the caption's middle, so placing it at half the size centres it.
    caption_->SetAnchor(0.5f, 0.5f);
    caption_->SetPosition(width / 2, height / 2);
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::SetBackground(std::unique_ptr<NineSliceImage> background) {
    background_ = std::move(background);
}

void ButtonWidget::SetCaptionColor(uint32_t argb) {
    caption_->SetColor(argb);
}

bool ButtonWidget::OnTouchBegan(const Touch& touch) {
    if (!enabled_ || !StageBounds().Contains(touch.x, touch.y)) return false;
    pressed_ = true;
    return true;
}

void ButtonWidget::OnTouchMoved(const Touch& touch) {
    // Sliding off releases the look, sliding back presses it again; only the place of the end
    // counts.
    pressed_ = StageBounds().Contains(touch.x, touch.y);
}

void ButtonWidget::OnTouchEnded(const Touch& touch) {
    const bool fire = pressed_ && enabled_ && StageBounds().Contains(touch.x, touch.y);
    // Cleared before the callback, which therefore sees the button released.
    pressed_ = false;
    if (fire && onClick_) onClick_();
}

void ButtonWidget::Draw(Painter& painter, const RectF& bounds) {
    if (background_) {
        background_->SetSize(bounds.width, bounds.height);
        background_->SetTint(!enabled_ ? 0xFF808080 : (pressed_ ? 0xFFB0B0B0 : 0xFFFFFFFF));
        background_->Visit(painter, bounds.x, bounds.y);
        return;
    }
    painter.FillRect(bounds, !enabled_ ? 0xFF404040 : (pressed_ ? pressedArgb_ : normalArgb_));
}

}  // namespace host
