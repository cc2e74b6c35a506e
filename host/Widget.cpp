/*
 * Owns the widget tree and walks it for drawing and for hit tests. Visit passes positions down
 * from parent to child, while StageBounds adds them up from child to root; both use LocalBounds
 * and ChildOffset, so touches land where widgets are drawn.
 */
#include "host/Widget.h"

#include <utility>

namespace host {

void Widget::AdoptChild(std::unique_ptr<Widget> child) {
    if (!child) return;
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void Widget::RemoveAllChildren() {
    children_.clear();
}

void Widget::RemoveChild(const Widget* child) {
    std::erase_if(children_, [child](const std::unique_ptr<Widget>& owned) { return owned.get() == child; });
}

// A child at x = 5 in a parent at x = 100 with a child offset of 10 comes out at 115.
RectF Widget::StageBounds() const {
    RectF bounds = LocalBounds();
    for (const Widget* parent = parent_; parent; parent = parent->parent_) {
        const RectF parentBounds = parent->LocalBounds();
        float offsetX = 0;
        float offsetY = 0;
        parent->ChildOffset(&offsetX, &offsetY);
        bounds.x += parentBounds.x + offsetX;
        bounds.y += parentBounds.y + offsetY;
    }
    return bounds;
}

void Widget::Visit(Painter& painter, float originX, float originY) {
    // Hides the whole subtree, as the same test in FindTouchTarget does for touches.
    if (!visible_) return;
    RectF bounds = LocalBounds();
    bounds.x += originX;
    bounds.y += originY;
    Draw(painter, bounds);
    if (children_.empty()) return;
    float offsetX = 0;
    float offsetY = 0;
    ChildOffset(&offsetX, &offsetY);
    BeginChildren(painter, bounds);
    for (const std::unique_ptr<Widget>& child : children_)
        child->Visit(painter, bounds.x + offsetX, bounds.y + offsetY);
    EndChildren(painter);
}

Widget* Widget::FindTouchTarget(float stageX, float stageY) {
    if (!visible_) return nullptr;
    // Last child first, the reverse of drawing order, so the frontmost wins. Children are tried
    // even when the point lies outside this widget.
    for (size_t i = children_.size(); i-- > 0;) {
        if (Widget* found = children_[i]->FindTouchTarget(stageX, stageY)) return found;
    }
    if (TakesTouches() && StageBounds().Contains(stageX, stageY)) return this;
    return nullptr;
}

}  // namespace host
