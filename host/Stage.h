// The scene the engine runs: one per run, with a per-frame update (once scheduled) and draw, a
// widget tree drawn over what the stage draws itself, and touch and key listeners. GL thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "host/KeyListener.h"
#include "host/Painter.h"
#include "host/TouchListener.h"
#include "host/Widget.h"

namespace host {

class Stage {
public:
    // The root widget covers the design area.
    Stage(float designWidth, float designHeight);
    virtual ~Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Once per frame while scheduled; `seconds` is the frame delta.
    virtual void Update(double /*seconds*/) {}
    // Draws the stage's own content into the current viewport, before the widgets.
    virtual void Draw() {}

    // Update is only called once this has been asked for.
    void ScheduleUpdate() { updateScheduled_ = true; }
    void UnscheduleUpdate() { updateScheduled_ = false; }
    bool UpdateScheduled() const { return updateScheduled_; }

    Widget& Root() { return root_; }
    float DesignWidth() const { return root_.Width(); }
    float DesignHeight() const { return root_.Height(); }

    // Listeners added later are asked first. With `swallow`, a touch the listener accepts is not
    // offered to the listeners after it. The listener must outlive the stage or be removed.
    void AddTouchListener(TouchListener* listener, bool swallow);
    void RemoveTouchListener(TouchListener* listener);
    // Every key listener hears every key and the wheel notches no widget took, the latest added
    // first. The listener must outlive the stage or be removed.
    void AddKeyListener(KeyListener* listener);
    void RemoveKeyListener(KeyListener* listener);

    // Called by the engine. Widgets that take touches get the first chance, then the listeners.
    void DispatchTouch(TouchPhase phase, const Touch& touch);
    // Ends every touch in progress as cancelled, at the last point it reached.
    void CancelAllTouches();
    // Mouse wheel at a stage point: the widgets under it first, then the key listeners.
    void DispatchScroll(float x, float y, int notches);
    void DispatchKey(Key key, bool down, bool repeat);
    // Draw, then the widgets.
    void Render(Painter& painter);

private:
    struct ListenerEntry {
        TouchListener* listener;
        bool swallow;
    };
    struct Claim {
        Widget* widget = nullptr;
        std::vector<TouchListener*> listeners;
        Touch last;
    };

    Widget root_;
    bool updateScheduled_ = false;
    std::vector<ListenerEntry> listeners_;
    std::vector<KeyListener*> keyListeners_;
    std::map<int, Claim> claims_;
};

}  // namespace host
