// Keys as the engine reports them: the keyboard keys a game can use, the mouse buttons beyond the
// first (that one is a touch) and the wheel. Called on the GL thread, between frames.
#pragma once

namespace host {

enum class Key {
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    // Both Enter keys, the main one and the keypad's.
    Enter,
    Space,
    Escape,
    Backspace,
    // Either Ctrl.
    Ctrl,
    Delete,
    Tab,
    Home,
    End,
    A,
    H,
    V,
    MouseRight,
};
constexpr int kKeyCount = static_cast<int>(Key::MouseRight) + 1;

class KeyListener {
public:
    virtual ~KeyListener() = default;
    // `repeat`: the OS key repeat of a key held down; the key was reported down before.
    virtual void OnKeyDown(Key key, bool repeat) = 0;
    // Every key reported down is reported up once, also when the window loses the keyboard or
    // the application goes to the background.
    virtual void OnKeyUp(Key key) = 0;
    // Wheel notches no widget under the pointer took: positive away from the user (up).
    virtual void OnWheel(int notches) = 0;
};

}  // namespace host
