// Byte counting and the stall rule of one download attempt: every request reports the bytes of
// its body received so far, regularly and also while nothing arrives; a request whose count has
// not changed for `stallLimitMs` is stalled and must be stopped. Times are steady-clock
// milliseconds passed in, so the rule is exact whatever clock drives it. One thread only (the
// download thread).
#pragma once

#include "base/Types.h"

namespace rinto {

class ProgressCounter {
public:
    static constexpr u64 kStallLimitMs = 15000;

    enum Step {
        STEP_SAME,      // nothing new, not stalled yet
        STEP_ADVANCED,  // the count changed: the total moved and the stall clock restarted
        STEP_STALLED,
    };

    explicit ProgressCounter(u64 stallLimitMs = kStallLimitMs) : stallLimitMs_(stallLimitMs) {}

    // Before each request: its count starts at 0 and its stall clock at `nowMs`.
    void BeginRequest(u64 nowMs);
    // `receivedBytes` is the request's own count. A count below the previous one (the request
    // started its body again, as after a redirect) replaces it, so the total holds only what the
    // current body brought.
    Step Update(u64 receivedBytes, u64 nowMs);

    // Bytes of the attempt: the finished files plus the current request's count.
    u64 Downloaded() const { return downloaded_; }
    void SetDownloaded(u64 bytes) { downloaded_ = bytes; }

private:
    u64 stallLimitMs_;
    u64 downloaded_ = 0;
    u64 lastReceived_ = 0;
    u64 stallStartMs_ = 0;
};

}  // namespace rinto
