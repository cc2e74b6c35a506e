// A vertically scrolling view with a scroll bar. Children are placed in a content area as tall as
// the highest child's top edge (at least the panel's height); the top of that area shows first.
// Dragging or the mouse wheel scrolls; drawing is clipped to the panel.
#pragma once

#include <cstdint>

#include "host/Widget.h"

namespace host {

class ScrollPanel : public Widget {
public:
    ScrollPanel(float width, float height) { SetSize(width, height); }

    float ContentHeight() const;
    // 0 shows the top of the content; clamped to the scrollable range.
    void SetScrollOffset(float offset);
    float ScrollOffset() const { return offset_; }
    float MaxScrollOffset() const;

    bool TakesTouches() const override { return true; }
    bool OnTouchBegan(const Touch& touch) override;
    void OnTouchMoved(const Touch& touch) override;
    void OnTouchEnded(const Touch&) override { dragging_ = false; }
    void OnTouchCancelled(const Touch&) override { dragging_ = false; }
    bool OnScroll(float lines) override;

protected:
    void ChildOffset(float* x, float* y) const override;
    void BeginChildren(Painter& painter, const RectF& bounds) override;
    void EndChildren(Painter& painter) override;

private:
    float offset_ = 0;
    float lastTouchY_ = 0;
    bool dragging_ = false;
    RectF drawnBounds_;
};

}  // namespace host
