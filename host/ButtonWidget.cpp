#include "host/ButtonWidget.h"

#include <memory>

#include "host/TextWidget.h"

namespace host {

ButtonWidget::ButtonWidget(const std::string& caption, float width, float height, float fontSize) {
    SetSize(width, height);
    TextWidget* label = AddChild(std::make_unique<TextWidget>(caption, fontSize));
    label->SetAnchor(0.5f, 0.5f);
    label->SetPosition(width / 2, height / 2);
}

bool ButtonWidget::OnTouchBegan(const Touch& touch) {
    if (!enabled_ || !StageBounds().Contains(touch.x, touch.y)) return false;
    pressed_ = true;
    return true;
}

void ButtonWidget::OnTouchMoved(const Touch& touch) { pressed_ = StageBounds().Contains(touch.x, touch.y); }

void ButtonWidget::OnTouchEnded(const Touch& touch) {
    const bool fire = pressed_ && enabled_ && StageBounds().Contains(touch.x, touch.y);
    pressed_ = false;
    if (fire && onClick_) onClick_();
}

void ButtonWidget::Draw(Painter& painter, const RectF& bounds) {
    painter.FillRect(bounds, !enabled_ ? 0xFF404040 : (pressed_ ? pressedArgb_ : normalArgb_));
}

}  // namespace host
