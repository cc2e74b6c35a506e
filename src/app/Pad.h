// The pad: the host's one tracked finger (HostScene's last touch phase and position) turned once
// per host frame into touch records with ids and states. This platform has no keys. GL thread
// only.
#pragma once

#include <cstdint>
#include <vector>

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

    // Forgets every touch and starts the ids at 0.
    static void Initialize();
    static void Finalize();
    // Once per host frame (later calls in the same frame do nothing); first in every update.
    static void Update();

    // Always all zeros: no key is ever down.
    static KeyData GetKeyData();
    static unsigned GetTouchCount();
    // A record with state STATE_NONE and position 0 for an index or id not present.
    static TouchData GetTouchDataByIndex(unsigned index);
    static TouchData GetTouchDataById(int id);

    // The host frame of the last update: the engine's frame tick, or without an engine a count of
    // the updates so far. The touch effect spaces its trail by it.
    static long GetFrame();

private:
    static std::vector<TouchData> _touches;
    static uint8_t _nextId;
    static long _lastFrame;
    static long _updates;
};

}  // namespace rinto
