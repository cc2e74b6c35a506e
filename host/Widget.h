// A node of the host's widget tree. Positions are in the parent's space, design units with the
// origin at the bottom left and y up; the anchor (0..1 of the widget's size) is the point of the
// widget that sits at its position. Children draw after, and so in front of, their parent.
// GL thread only.
#pragma once

#include <memory>
#include <vector>

#include "host/Painter.h"
#include "host/TouchListener.h"

namespace host {

class Widget {
public:
    Widget() = default;
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    void SetPosition(float x, float y) {
        x_ = x;
        y_ = y;
    }
    void SetSize(float width, float height) {
        width_ = width;
        height_ = height;
    }
    void SetAnchor(float anchorX, float anchorY) {
        anchorX_ = anchorX;
        anchorY_ = anchorY;
    }
    void SetVisible(bool visible) { visible_ = visible; }
    float X() const { return x_; }
    float Y() const { return y_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    bool Visible() const { return visible_; }

    // Takes ownership and returns the child for further set-up.
    template <typename T>
    T* AddChild(std::unique_ptr<T> child) {
        T* raw = child.get();
        AdoptChild(std::move(child));
        return raw;
    }
    void RemoveAllChildren();
    // Deletes that direct child; nothing when it is not one. Not from inside the child's own
    // calls (a button's click handler): defer it.
    void RemoveChild(const Widget* child);
    const std::vector<std::unique_ptr<Widget>>& Children() const { return children_; }
    Widget* Parent() const { return parent_; }

    // The widget's rectangle in its parent's space, and in the stage's.
    RectF LocalBounds() const { return {x_ - anchorX_ * width_, y_ - anchorY_ * height_, width_, height_}; }
    RectF StageBounds() const;

    // Draws the widget and its children; `originX`, `originY` is the parent's bottom-left corner in
    // stage space.
    void Visit(Painter& painter, float originX, float originY);

    // The frontmost visible widget at a stage point that takes touches, or null.
    Widget* FindTouchTarget(float stageX, float stageY);
    // Widgets that take touches get the whole touch once they accept its start.
    virtual bool TakesTouches() const { return false; }
    virtual bool OnTouchBegan(const Touch&) { return false; }
    virtual void OnTouchMoved(const Touch&) {}
    virtual void OnTouchEnded(const Touch&) {}
    virtual void OnTouchCancelled(const Touch&) {}
    // The mouse wheel over the widget; `lines` is positive away from the user.
    virtual bool OnScroll(float /*lines*/) { return false; }

protected:
    // Draws the widget itself; `bounds` is its rectangle in stage space.
    virtual void Draw(Painter&, const RectF& /*bounds*/) {}
    // Where the children's space starts, relative to the widget's bottom-left corner.
    virtual void ChildOffset(float* x, float* y) const {
        *x = 0;
        *y = 0;
    }
    // Lets a widget clip its children.
    virtual void BeginChildren(Painter&, const RectF& /*bounds*/) {}
    virtual void EndChildren(Painter&) {}

private:
    void AdoptChild(std::unique_ptr<Widget> child);

    Widget* parent_ = nullptr;
    std::vector<std::unique_ptr<Widget>> children_;
    float x_ = 0;
    float y_ = 0;
    float width_ = 0;
    float height_ = 0;
    float anchorX_ = 0;
    float anchorY_ = 0;
    bool visible_ = true;
};

}  // namespace host
