#include "delivery/ProgressCounter.h"

namespace rinto {

void ProgressCounter::BeginRequest(u64 nowMs) {
    lastReceived_ = 0;
    stallStartMs_ = nowMs;
}

ProgressCounter::Step ProgressCounter::Update(u64 receivedBytes, u64 nowMs) {
    if (receivedBytes != lastReceived_) {
        // downloaded_ always includes lastReceived_, so this never goes below zero.
        downloaded_ = downloaded_ - lastReceived_ + receivedBytes;
        lastReceived_ = receivedBytes;
        stallStartMs_ = nowMs;
        return STEP_ADVANCED;
    }
    // A clock that stepped back counts as no time passed.
    if (nowMs >= stallStartMs_ && nowMs - stallStartMs_ >= stallLimitMs_) return STEP_STALLED;
    return STEP_SAME;
}

}  // namespace rinto
