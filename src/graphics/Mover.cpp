/*
 * Runs a chain of eased moves of one float. Start sets a segment up at once or queues it, and
 * Update spends frames on the current segment and passes the rest to the next. A segment is
 * finished when time_ reaches duration_, and a still mover holds 1 / 1 so that the position can
 * still be computed.
 */
#include "graphics/Mover.h"

#include <cmath>

namespace rinto {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

}  // namespace

// Indexed by the low six flag bits, so the order is part of the flag values. The curves map 0 to 0
// and 1 to 1; at 0.5 they give 0.5, 0.29, 0.71 and 0.5.
const Mover::Filter Mover::_filters[FILTER_COUNT] = {LinearFilter, AccelFilter, DecelFilter,
                                                     AccelDecelFilter};

float Mover::LinearFilter(float x) {
    return x;
}
float Mover::AccelFilter(float x) {
    return 1.0f - std::cos(x * kHalfPi);
}
float Mover::DecelFilter(float x) {
    return std::sin(x * kHalfPi);
}
float Mover::AccelDecelFilter(float x) {
    return (1.0f - std::cos(x * kPi)) / 2.0f;
}

void Mover::Reset(float value) {
    from_ = to_ = value;
    filter_ = LinearFilter;
    time_ = duration_ = 1.0f;
    hold_ = false;
    queue_.clear();
}

void Mover::Start(float target, float value, unsigned flags) {
    if (flags & FLAG_INTERRUPT) {
        // A relative target is resolved before Abort drops the queue: at 40 on the way from 0 to
        // 100, +10 leads to 110, not 50.
        if (flags & FLAG_RELATIVE) {
            target += GetTargetPos();
            flags &= ~FLAG_RELATIVE;
        }
        Abort();
    }
    const Param param{target, value, flags};
    if (IsMoving()) {
        queue_.push_back(param);
    } else {
        Setup(param);
    }
}

void Mover::Setup(const Param& param) {
    // Starts from the old target, not the current position, so callers finish the running segment
    // first.
    from_ = to_;
    to_ = (param.flags & FLAG_RELATIVE) ? from_ + param.target : param.target;
    // Flags come from the scenario; an index past the table eases linearly instead of reading
    // beyond it.
    const unsigned filterIndex = param.flags & FLAG_FILTER_MASK;
    filter_ = filterIndex < FILTER_COUNT ? _filters[filterIndex] : LinearFilter;
    time_ = duration_ = 1.0f;
    if (param.flags & FLAG_RATE) {
        // An unchanged target would make the duration 0 and the position 0 / 0. From 0 to 100 at 5
        // per frame takes 20 frames.
        if (from_ != to_ && param.value > 0.0f) {
            time_ = 0.0f;
            duration_ = std::fabs((to_ - from_) / param.value);
        }
    } else if (param.value > 0.0f) {
        time_ = 0.0f;
        duration_ = param.value;
    }
    hold_ = (param.flags & FLAG_HOLD) != 0;
}

void Mover::Update(float frames) {
    while (frames > 0.0f) {
        const float left = duration_ - time_;
        if (frames < left) {
            time_ += frames;
            return;
        }
        time_ = duration_;
        // With 5 frames given and 2 left, the next segment gets 3; a segment already finished uses
        // none.
        frames -= left > 0.0f ? left : 0.0f;
        if (queue_.empty()) return;
        const Param next = queue_.front();
        queue_.pop_front();
        Setup(next);
    }
}

void Mover::Skip() {
    for (;;) {
        if (hold_ && time_ < duration_) return;
        time_ = duration_;
        if (queue_.empty()) return;
        const Param next = queue_.front();
        queue_.pop_front();
        Setup(next);
    }
}

void Mover::Abort() {
    const float current = GetCurrentPos();
    Reset(current);
}

float Mover::GetTargetPos() const {
    float target = to_;
    for (const Param& param : queue_) {
        target = (param.flags & FLAG_RELATIVE) ? target + param.target : param.target;
    }
    return target;
}

}  // namespace rinto
