/*
 * Scrolls a panel's children by shifting them and clipping them to the panel. The y axis points
 * up, and the scroll offset counts from the top of the content. Touches and the wheel change the
 * offset, ChildOffset turns it into a shift, and the Begin and End hooks put the clip around the
 * children's drawing and the bar on top.
 */
#include "host/ScrollPanel.h"

#include <algorithm>

namespace host {
namespace {

constexpr float kScrollBarWidth = 12;
constexpr float kWheelLine = 80;

}  // namespace

float ScrollPanel::ContentHeight() const {
    float top = Height();
    for (const auto& child : Children()) {
        const RectF bounds = child->LocalBounds();
        top = std::max(top, bounds.y + bounds.height);
    }
    return top;
}

float ScrollPanel::MaxScrollOffset() const {
    return std::max(0.0f, ContentHeight() - Height());
}

void ScrollPanel::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, MaxScrollOffset());
}

bool ScrollPanel::OnTouchBegan(const Touch& touch) {
    if (!StageBounds().Contains(touch.x, touch.y)) return false;
    dragging_ = true;
    lastTouchY_ = touch.y;
    return true;
}

void ScrollPanel::OnTouchMoved(const Touch& touch) {
    if (!dragging_) return;
    // Dragging up brings later content into view.
    SetScrollOffset(offset_ + (touch.y - lastTouchY_));
    lastTouchY_ = touch.y;
}

bool ScrollPanel::OnScroll(float lines) {
    SetScrollOffset(offset_ - lines * kWheelLine);
    return true;
}

// With height 400 and content 1000, offset 0 shifts by -600, which brings the content's top to the
// panel's; offset 600 shifts by 0. The min covers content that shrank after the offset was set.
void ScrollPanel::ChildOffset(float* x, float* y) const {
    *x = 0;
    *y = Height() - ContentHeight() + std::min(offset_, MaxScrollOffset());
}

void ScrollPanel::BeginChildren(Painter& painter, const RectF& bounds) {
    drawnBounds_ = bounds;
    painter.PushClip(bounds);
}

void ScrollPanel::EndChildren(Painter& painter) {
    painter.PopClip();
    const float content = ContentHeight();
    if (content <= Height() + 0.5f) return;
    const RectF& bounds = drawnBounds_;
    // Height 400 over content 1000 gives a bar of 160 with 240 of travel.
    const float barHeight = std::max(40.0f, bounds.height * bounds.height / content);
    const float travel = bounds.height - barHeight;
    const float fraction =
        MaxScrollOffset() > 0 ? std::min(offset_, MaxScrollOffset()) / MaxScrollOffset() : 0;
    const float barTop = bounds.y + bounds.height - fraction * travel;
    const float barX = bounds.x + bounds.width - kScrollBarWidth - 4;
    painter.FillRect({barX, bounds.y, kScrollBarWidth, bounds.height}, 0x40FFFFFF);
    painter.FillRect({barX, barTop - barHeight, kScrollBarWidth, barHeight}, 0xC0FFFFFF);
}

}  // namespace host
