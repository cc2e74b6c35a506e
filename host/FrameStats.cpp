/*
 * Sums the draws of the running frame in one counter; EndFrame copies it to a second, which then
 * holds still while the next frame draws.
 */
#include "host/FrameStats.h"

namespace host {
namespace {

FrameCounts g_current;
FrameCounts g_last;

}  // namespace

void FrameStats::AddDraw(uint32_t drawCalls, uint32_t vertices) {
    g_current.drawCalls += drawCalls;
    g_current.vertices += vertices;
}

FrameCounts FrameStats::Current() {
    return g_current;
}

void FrameStats::EndFrame() {
    g_last = g_current;
    g_current = {};
}

FrameCounts FrameStats::Last() {
    return g_last;
}

}  // namespace host
