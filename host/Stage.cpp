/*
 * Routes touches, wheel and keys to a widget tree and to registered listeners, and draws the tree
 * over the stage's own content. A touch is settled when it begins: whoever accepts it is stored in
 * a claim under the touch id, and later phases go only to that claim. Listener lists are copied
 * before their callbacks run, so callbacks may change the registrations.
 */
#include "host/Stage.h"

#include <algorithm>

namespace host {
namespace {

// Compares addresses and never dereferences `target`, so the pointer may belong to a widget that
// has since been destroyed.
bool InTree(const Widget& node, const Widget* target) {
    if (&node == target) return true;
    for (const auto& child : node.Children()) {
        if (InTree(*child, target)) return true;
    }
    return false;
}

}  // namespace

Stage::Stage(float designWidth, float designHeight) {
    root_.SetSize(designWidth, designHeight);
}

void Stage::AddTouchListener(TouchListener* listener, bool swallow) {
    if (!listener) return;
    // Adding a listener again moves it to the front with its new swallow setting, so it is not
    // called twice.
    RemoveTouchListener(listener);
    listeners_.insert(listeners_.begin(), {listener, swallow});
}

void Stage::RemoveTouchListener(TouchListener* listener) {
    std::erase_if(listeners_, [listener](const ListenerEntry& entry) { return entry.listener == listener; });
    // Touches in progress hold their own listener pointers; left there, they would be called on
    // the next move or end.
    for (auto& [id, claim] : claims_) std::erase(claim.listeners, listener);
}

void Stage::AddKeyListener(KeyListener* listener) {
    if (!listener) return;
    RemoveKeyListener(listener);
    keyListeners_.insert(keyListeners_.begin(), listener);
}

void Stage::RemoveKeyListener(KeyListener* listener) {
    std::erase(keyListeners_, listener);
}

void Stage::DispatchTouch(TouchPhase phase, const Touch& touch) {
    if (phase == TouchPhase::Began) {
        // A touch id that begins again without having ended is a new touch.
        claims_.erase(touch.id);
        Claim claim;
        claim.last = touch;
        if (Widget* widget = root_.FindTouchTarget(touch.x, touch.y)) {
            if (widget->OnTouchBegan(touch)) claim.widget = widget;
        }
        if (!claim.widget) {
            // A copy: a listener may add or remove listeners from inside its callback.
            const std::vector<ListenerEntry> listeners = listeners_;
            for (const ListenerEntry& entry : listeners) {
                if (!entry.listener->OnTouchBegan(touch)) continue;
                claim.listeners.push_back(entry.listener);
                if (entry.swallow) break;
            }
        }
        // A touch nobody accepted leaves no claim, so its later phases return early below.
        if (claim.widget || !claim.listeners.empty()) claims_[touch.id] = std::move(claim);
        return;
    }

    auto it = claims_.find(touch.id);
    if (it == claims_.end()) return;
    it->second.last = touch;
    // Copied, and erased when the touch is over, before any callback runs: a callback may change
    // claims_ and would otherwise leave the iterator or the claim dangling.
    const Claim claim = it->second;
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) claims_.erase(it);
    // The widget may have been removed since the touch began.
    if (claim.widget && InTree(root_, claim.widget)) {
        switch (phase) {
            case TouchPhase::Moved:
                claim.widget->OnTouchMoved(touch);
                break;
            case TouchPhase::Ended:
                claim.widget->OnTouchEnded(touch);
                break;
            case TouchPhase::Cancelled:
                claim.widget->OnTouchCancelled(touch);
                break;
            case TouchPhase::Began:
                break;
        }
    }
    for (TouchListener* listener : claim.listeners) {
        switch (phase) {
            case TouchPhase::Moved:
                listener->OnTouchMoved(touch);
                break;
            case TouchPhase::Ended:
                listener->OnTouchEnded(touch);
                break;
            case TouchPhase::Cancelled:
                listener->OnTouchCancelled(touch);
                break;
            case TouchPhase::Began:
                break;
        }
    }
}

void Stage::CancelAllTouches() {
    // Collected first, because DispatchTouch erases from claims_, which would break a loop over
    // the map itself.
    std::vector<Touch> open;
    for (const auto& [id, claim] : claims_) open.push_back(claim.last);
    for (const Touch& touch : open) DispatchTouch(TouchPhase::Cancelled, touch);
}

void Stage::DispatchScroll(float x, float y, int notches) {
    if (notches == 0) return;
    // Climbs from the widget under the point towards the root until one takes the scroll. An item
    // inside a ScrollPanel that ignores the wheel thus passes it on to the panel.
    for (Widget* widget = root_.FindTouchTarget(x, y); widget; widget = widget->Parent()) {
        if (widget->OnScroll(static_cast<float>(notches))) return;
    }
    // A copy: a listener may add or remove listeners from inside its callback.
    const std::vector<KeyListener*> listeners = keyListeners_;
    for (KeyListener* listener : listeners) listener->OnWheel(notches);
}

void Stage::DispatchKey(Key key, bool down, bool repeat) {
    const std::vector<KeyListener*> listeners = keyListeners_;
    for (KeyListener* listener : listeners) {
        if (down) {
            listener->OnKeyDown(key, repeat);
        } else {
            listener->OnKeyUp(key);
        }
    }
}

void Stage::Render(Painter& painter) {
    // The stage's own content goes first, so that the widgets end up over it.
    Draw();
    painter.Begin(DesignWidth(), DesignHeight());
    root_.Visit(painter, 0, 0);
}

}  // namespace host
