// Per-frame draw statistics, shown by the debug overlay and read by benchmarks.
#pragma once

#include <cstdint>

namespace host {

struct FrameCounts {
    uint32_t drawCalls = 0;
    uint32_t vertices = 0;
};

// GL thread only, like every draw.
class FrameStats {
public:
    static void AddDraw(uint32_t drawCalls, uint32_t vertices);
    // Counts since the last EndFrame.
    static FrameCounts Current();
    // Closes the frame: Last() becomes what was counted, Current() starts again at zero.
    static void EndFrame();
    static FrameCounts Last();
};

}  // namespace host
