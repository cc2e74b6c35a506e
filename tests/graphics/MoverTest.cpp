/*
 * Drives a Mover through whole sequences of calls and checks the value it shows, its target and
 * whether it is still moving. The first test runs small scripts: the helper functions build Step
 * values, and one loop replays them in order on a fresh mover, so each step depends on the ones
 * before it. The other tests cover rate mode, aborting a queue and the filter curves directly,
 * since they vary a single input rather than a sequence of calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/Mover.h"

namespace rinto {
namespace {

// Scripted cases: each step starts a segment, advances, skips or checks the mover.
struct Step {
    // The op decides what the other fields mean. START reads a as target and b as duration or
    // rate, UPDATE reads a as frames, the three checks read a as the expected value, and SKIP
    // reads none of them.
    enum Op { START, UPDATE, SKIP, POS, MOVING, TARGET } op;
    float a = 0.0f;
    float b = 0.0f;
    unsigned flags = 0;
};

Step Start(float target, float value, unsigned flags = 0) {
    return {Step::START, target, value, flags};
}
Step Update(float frames) {
    return {Step::UPDATE, frames};
}
Step Skip() {
    return {Step::SKIP};
}
Step Pos(float value) {
    return {Step::POS, value};
}
Step Moving(bool moving) {
    // The bool travels in the float field as 1 or 0, and the MOVING case turns it back with a test
    // against zero.
    return {Step::MOVING, moving ? 1.0f : 0.0f};
}
Step Target(float value) {
    return {Step::TARGET, value};
}

TEST(MoverTest, Scripts) {
    constexpr unsigned kInterrupt = Mover::FLAG_INTERRUPT;
    constexpr unsigned kRelative = Mover::FLAG_RELATIVE;
    // Unless a case says otherwise the second Start argument is a duration in frames, and 0 means
    // the mover arrives at once. In the leftover case, Update(9) spends 4 frames reaching 10 and
    // the other 5 on half of the way to 20, which shows 15. In rate mode the same argument is a
    // distance per frame, so 100 at 0.5 takes 200 frames.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a still mover jumps", {Start(5, 0), Pos(5), Moving(false)}},
        // The queued segment starts at the first one's target, however far the first one got.
        {"queued segments start at the previous target",
         {Start(100, 10), Update(5), Pos(50), Start(0, 10), Target(0), Update(5), Pos(100), Update(5),
          Pos(50), Update(5), Pos(0), Moving(false)}},
        // A relative interrupt lands relative to where the whole queue would have ended.
        {"relative interrupt",
         {Start(100, 10), Update(3), Start(10, 0, kInterrupt | kRelative), Pos(110), Moving(false)}},
        {"relative interrupt behind a queue",
         {Start(100, 10), Start(50, 10, kRelative), Update(3), Start(10, 0, kInterrupt | kRelative),
          Pos(160)}},
        // A plain interrupt starts from the value shown at that moment.
        {"interrupt from the shown value",
         {Start(100, 10), Update(5), Start(0, 10, kInterrupt), Update(5), Pos(25)}},
        {"long update through several segments",
         {Start(10, 5), Start(20, 10), Start(30, 10), Update(30), Moving(false), Pos(30)}},
        // The leftover of one segment carries into the next.
        {"leftover carried into the next segment",
         {Start(10, 4), Start(20, 10), Update(9), Pos(15), Update(4.5f), Pos(19.5f)}},
        {"rate mode", {Start(100, 0.5f, Mover::FLAG_RATE), Update(100), Pos(50), Update(100), Moving(false)}},
        // A held segment keeps running at normal speed; the ones behind it stay queued.
        {"held segment during skip",
         {Start(10, 10), Start(20, 10, Mover::FLAG_HOLD), Start(30, 10), Skip(), Moving(true), Pos(10),
          Update(5), Pos(15), Skip(), Pos(15), Update(5), Skip(), Moving(false), Pos(30)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mover for each case keeps queued segments of one script from reaching the next.
        Mover mover(0.0f);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // A script may check the same thing several times, so the step index is what tells a
            // failing check apart.
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& step = c.steps[i];
            switch (step.op) {
                case Step::START:
                    mover.Start(step.a, step.b, step.flags);
                    break;
                case Step::UPDATE:
                    mover.Update(step.a);
                    break;
                case Step::SKIP:
                    mover.Skip();
                    break;
                case Step::POS:
                    // The tolerance allows for rounding in the interpolated positions, while
                    // targets are compared more tightly below.
                    EXPECT_NEAR(mover.GetCurrentPos(), step.a, 1e-4f);
                    break;
                case Step::MOVING:
                    EXPECT_EQ(mover.IsMoving(), step.a != 0.0f);
                    break;
                case Step::TARGET:
                    EXPECT_FLOAT_EQ(mover.GetTargetPos(), step.a);
                    break;
            }
        }
    }
}

TEST(MoverTest, RateModeDurations) {
    struct Case {
        float from, target, rate;
        // Equals the distance divided by the rate: 100 to 0 at 2 takes 50 frames, so the rate
        // carries no sign and the direction comes from the target. No distance, a zero rate or a
        // negative rate all mean arrival inside Start.
        float framesToArrive;  // 0: arrives at once
    } cases[] = {
        {0.0f, 100.0f, 0.5f, 200.0f}, {100.0f, 0.0f, 2.0f, 50.0f}, {7.0f, 7.0f, 1.0f, 0.0f},
        {0.0f, 10.0f, 0.0f, 0.0f},    {0.0f, 10.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target << " at " << c.rate);
        Mover mover(c.from);
        mover.Start(c.target, c.rate, Mover::FLAG_RATE);
        if (c.framesToArrive == 0.0f) {
            EXPECT_FALSE(mover.IsMoving());
        } else {
            // Stopping one frame short and then adding that frame pins the duration from both
            // sides, so arriving early fails as well as arriving late.
            mover.Update(c.framesToArrive - 1.0f);
            EXPECT_TRUE(mover.IsMoving());
            mover.Update(1.0f);
            EXPECT_FALSE(mover.IsMoving());
        }
        EXPECT_FLOAT_EQ(mover.GetCurrentPos(), c.target);
    }
}

TEST(MoverTest, AbortAndTargetOfRelativeQueue) {
    Mover mover(0.0f);
    mover.Start(100.0f, 10.0f, 0);
    mover.Start(5.0f, 10.0f, Mover::FLAG_RELATIVE);
    mover.Start(-20.0f, 10.0f, Mover::FLAG_RELATIVE);
    // Relative segments add to the end of the queue, not to the shown value: 100 + 5 - 20 = 85,
    // before any update has run.
    EXPECT_FLOAT_EQ(mover.GetTargetPos(), 85.0f);
    mover.Update(2.0f);
    mover.Abort();
    EXPECT_FALSE(mover.IsMoving());
    // Two of ten frames towards 100 show 20. Abort freezes the mover there and drops the queue, so
    // the target becomes 20 as well instead of 85.
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 20.0f);
    EXPECT_FLOAT_EQ(mover.GetTargetPos(), 20.0f);
}

TEST(MoverTest, Filters) {
    struct Case {
        // Goes in as the flags argument of Start, whose low bits select the curve.
        unsigned index;
        float atHalf;
    } cases[] = {
        {0, 0.5f},  {1, 1.0f - std::cos(0.5f * 1.5707964f)}, {2, std::sin(0.5f * 1.5707964f)}, {3, 0.5f},
        {63, 0.5f},  // beyond the table: linear, never a read past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Mover mover(0.0f);
        mover.Start(1.0f, 10.0f, c.index);
        mover.Update(5.0f);
        EXPECT_NEAR(mover.GetCurrentPos(), c.atHalf, 1e-6f);
        // CalcPos takes progress from 0 to 1, and every curve has to meet both ends, or a segment
        // would jump where it starts or finishes.
        EXPECT_FLOAT_EQ(mover.CalcPos(0.0f), 0.0f);
        EXPECT_NEAR(mover.CalcPos(1.0f), 1.0f, 1e-6f);
    }
    // At a quarter of the way the accelerating curve lags behind linear and the decelerating one
    // leads it, which would catch the two being swapped.
    EXPECT_LT(Mover::AccelFilter(0.25f), 0.25f);
    EXPECT_GT(Mover::DecelFilter(0.25f), 0.25f);
}

}  // namespace
}  // namespace rinto
