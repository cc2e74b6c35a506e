// The pad: what HostScene queued since the last frame (the one tracked finger, the desktop's keys,
// right mouse button and wheel), turned once per host frame into touch records with ids and
// states, key bits and a wheel delta. GL thread only.
//
// The queue is taken in order. A change that would hide one nobody has seen yet (the release of a
// touch that began this frame, a new touch after a release this frame) waits for the next frame
// with everything queued after it, so a press and its release in one host frame still make a tap.
#pragma once

#include <cstdint>
#include <vector>

#include "host/KeyListener.h"
#include "host/TouchListener.h"

namespace rinto {

class Pad {
public:
    enum STATE { STATE_NONE = 0, STATE_BEGAN = 1, STATE_HELD = 2, STATE_RELEASED = 3, STATE_CANCELLED = 4 };

    struct TouchData {
        // 0 ... 255, wrapping.
        int id;
        int state;
        // Logical units of the 1920 x 1080 screen, y down.
        int x;
        int y;
    };

    struct KeyData {
        uint32_t bits[5];
    };
    // The words of KeyData.
    enum KEYWORD {
        // Keys pressed this frame; an OS key repeat counts as a press.
        KEYS_PRESSED = 0,
        // Keys down now.
        KEYS_HELD = 1,
        // Keys let go this frame.
        KEYS_RELEASED = 2,
    };
    // Bits of each word, named after what the game does with them.
    enum KEY : uint32_t {
        KEY_UP = 1u << 0,
        KEY_DOWN = 1u << 1,
        KEY_LEFT = 1u << 2,
        KEY_RIGHT = 1u << 3,
        KEY_PAGEUP = 1u << 4,
        KEY_PAGEDOWN = 1u << 5,
        // Enter, keypad Enter, Space.
        KEY_DECIDE = 1u << 6,
        // Escape, Backspace and the right mouse button.
        KEY_CANCEL = 1u << 7,
        // Ctrl (either); its held bit is what skip mode reads.
        KEY_SKIP = 1u << 8,
        // Pressed (never held) in a frame the wheel turned up.
        KEY_BACKLOG = 1u << 9,
        KEY_DELETE = 1u << 10,
        KEY_TAB = 1u << 11,
        KEY_HOME = 1u << 12,
        KEY_END = 1u << 13,
        // A: auto mode toggle.
        KEY_AUTO = 1u << 14,
        // H: hide the window.
        KEY_HIDE = 1u << 15,
        // V: replay a voice again (the backlog's focused entry).
        KEY_VOICE = 1u << 16,
        KEY_SPARE0 = 1u << 17,
        KEY_SPARE1 = 1u << 18,
        KEY_SPARE2 = 1u << 19,
    };

    // Forgets every touch and key and starts the ids at 0.
    static void Initialize();
    static void Finalize();
    // Once per host frame (later calls in the same frame do nothing); first in every update.
    static void Update();

    static KeyData GetKeyData();
    // Any of `keys` (KEY bits) pressed this frame / down now.
    static bool IsKeyPressed(uint32_t keys);
    static bool IsKeyHeld(uint32_t keys);
    // Wheel notches this frame: positive away from the player (up), negative towards.
    static int GetWheelDelta();
    static unsigned GetTouchCount();
    // A record with state STATE_NONE and position 0 for an index or id not present.
    static TouchData GetTouchDataByIndex(unsigned index);
    static TouchData GetTouchDataById(int id);

    // The host frame of the last update: the engine's frame tick, or without an engine a count of
    // the updates so far. The touch effect spaces its trail by it.
    static long GetFrame();

private:
    // The KEY bit a host key gives.
    static uint32_t KeyBit(host::Key key);
    // False when the event has to wait for the next frame.
    static bool ApplyTouch(host::TouchPhase phase, int x, int y);

    static std::vector<TouchData> _touches;
    static uint8_t _nextId;
    static long _lastFrame;
    static long _updates;
    static KeyData _keys;
    // One bit per host::Key down.
    static uint32_t _hostKeysHeld;
    static int _wheel;
};

}  // namespace rinto
