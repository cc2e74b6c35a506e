// One row of the configuration list: where it sits, how it answers touches and keys, and whom it
// tells a new value. Touch points are x on the screen and y in list coordinates; Render draws
// in list coordinates with the list's WVP set. GL thread only.
#pragma once

#include <functional>

#include "app/Pad.h"
#include "ui/ConfigMenu.h"

namespace rinto {

class ConfigMenu::MenuItem {
public:
    // Called with the new value whenever the player changes it.
    using Changed = std::function<void(int value)>;

    MenuItem(ConfigMenu* menu, int y, Changed changed);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    // Height in list units.
    virtual int GetCY() const = 0;
    virtual void FocusIn();
    virtual void FocusOut();
    // The frame's keys reach the focused item; true when they changed something.
    virtual bool Key(const Pad::KeyData& keys) = 0;
    virtual void TouchDown(int x, int y);
    virtual void TouchUp();
    virtual void ShowPress(int x, int y);
    virtual void Tap(int x, int y);
    // True when the item takes the drag (the list then does not scroll).
    virtual bool Scroll(int x0, int y0, int x1, int y1);
    virtual void Update(float frames);
    virtual void Render() = 0;

    int GetY() const { return y_; }
    bool IsFocused() const { return focused_; }
    bool Contains(int listY) const { return listY >= y_ && listY < y_ + GetCY(); }

protected:
    void Notify(int value) const;
    static bool Pressed(const Pad::KeyData& keys, uint32_t key);

    ConfigMenu* menu_;
    int y_;
    Changed changed_;
    bool focused_ = false;
};

}  // namespace rinto
