// One animated float: moves from where it is to a target over a time along an easing curve, and
// queues further moves behind the current one. Time is in frames of 1/60 s.
#pragma once

#include <deque>

namespace rinto {

class Mover {
public:
    enum : unsigned {
        FLAG_FILTER_MASK = 0x3F,
        FLAG_RATE = 0x40,        // value is units per frame, not a duration
        FLAG_RELATIVE = 0x80,    // target is added to the previous target
        FLAG_INTERRUPT = 0x100,  // stop where it is and drop the queue first
        FLAG_HOLD = 0x200,       // Skip() does not finish this segment
    };

    struct Param {
        float target = 0.0f;
        float value = 0.0f;
        unsigned flags = 0;
    };

    using Filter = float (*)(float x);
    static constexpr int FILTER_COUNT = 4;
    static const Filter _filters[FILTER_COUNT];

    explicit Mover(float value = 0.0f) { Reset(value); }

    void Reset(float value);
    // Begins the segment at once when still, else queues it.
    void Start(float target, float value, unsigned flags);
    void Update(float frames);
    // Finishes every segment up to the first held one.
    void Skip();
    // Stops at the value shown now and drops the queue.
    void Abort();
    // Makes `param` the current segment, starting at the previous target.
    void Setup(const Param& param);

    float GetCurrentPos() const { return CalcPos(time_ / duration_); }
    float CalcPos(float x) const { return from_ + (to_ - from_) * filter_(x); }
    // Where the mover ends once the current segment and the whole queue have run.
    float GetTargetPos() const;
    bool IsMoving() const { return time_ < duration_ || !queue_.empty(); }

    static float LinearFilter(float x);
    static float AccelFilter(float x);
    static float DecelFilter(float x);
    static float AccelDecelFilter(float x);

private:
    float from_ = 0.0f;
    float to_ = 0.0f;
    Filter filter_ = LinearFilter;
    float time_ = 1.0f;
    float duration_ = 1.0f;
    bool hold_ = false;
    std::deque<Param> queue_;
};

}  // namespace rinto
