#include "graphics/Mover.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rinto {
namespace {

TEST(MoverTest, StartJumpsQueuesAndInterrupts) {
    Mover jump(0.0f);
    jump.Start(5.0f, 0.0f, 0);
    EXPECT_FLOAT_EQ(jump.GetCurrentPos(), 5.0f);
    EXPECT_FALSE(jump.IsMoving());

    // The queued segment starts at the first one's target, however far the first one got.
    Mover queued(0.0f);
    queued.Start(100.0f, 10.0f, 0);
    queued.Update(5.0f);
    EXPECT_FLOAT_EQ(queued.GetCurrentPos(), 50.0f);
    queued.Start(0.0f, 10.0f, 0);
    EXPECT_FLOAT_EQ(queued.GetTargetPos(), 0.0f);
    queued.Update(5.0f);
    EXPECT_FLOAT_EQ(queued.GetCurrentPos(), 100.0f);
    queued.Update(5.0f);
    EXPECT_FLOAT_EQ(queued.GetCurrentPos(), 50.0f);

    // A relative interrupt lands relative to where the whole queue would have ended.
    Mover interrupted(0.0f);
    interrupted.Start(100.0f, 10.0f, 0);
    interrupted.Update(3.0f);
    interrupted.Start(10.0f, 0.0f, Mover::FLAG_INTERRUPT | Mover::FLAG_RELATIVE);
    EXPECT_FLOAT_EQ(interrupted.GetCurrentPos(), 110.0f);
    EXPECT_FALSE(interrupted.IsMoving());

    // A plain interrupt starts from the value shown at that moment.
    Mover fromHere(0.0f);
    fromHere.Start(100.0f, 10.0f, 0);
    fromHere.Update(5.0f);
    fromHere.Start(0.0f, 10.0f, Mover::FLAG_INTERRUPT);
    fromHere.Update(5.0f);
    EXPECT_FLOAT_EQ(fromHere.GetCurrentPos(), 25.0f);
}

TEST(MoverTest, RateModeDurations) {
    struct Case {
        float from, target, rate;
        float framesToArrive;  // 0: arrives at once
    } cases[] = {
        {0.0f, 100.0f, 0.5f, 200.0f},
        {100.0f, 0.0f, 2.0f, 50.0f},
        {7.0f, 7.0f, 1.0f, 0.0f},
        {0.0f, 10.0f, 0.0f, 0.0f},
        {0.0f, 10.0f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target << " at " << c.rate);
        Mover mover(c.from);
        mover.Start(c.target, c.rate, Mover::FLAG_RATE);
        if (c.framesToArrive == 0.0f) {
            EXPECT_FALSE(mover.IsMoving());
        } else {
            mover.Update(c.framesToArrive - 1.0f);
            EXPECT_TRUE(mover.IsMoving());
            mover.Update(1.0f);
            EXPECT_FALSE(mover.IsMoving());
        }
        EXPECT_FLOAT_EQ(mover.GetCurrentPos(), c.target);
    }
}

TEST(MoverTest, LongUpdateRunsThroughQueuedSegments) {
    Mover mover(0.0f);
    mover.Start(10.0f, 5.0f, 0);
    mover.Start(20.0f, 10.0f, 0);
    mover.Start(30.0f, 10.0f, 0);
    mover.Update(30.0f);
    EXPECT_FALSE(mover.IsMoving());
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 30.0f);

    // The leftover of one segment carries into the next.
    Mover carried(0.0f);
    carried.Start(10.0f, 4.0f, 0);
    carried.Start(20.0f, 10.0f, 0);
    carried.Update(9.0f);
    EXPECT_FLOAT_EQ(carried.GetCurrentPos(), 15.0f);
}

TEST(MoverTest, SkipStopsAtAHeldSegment) {
    Mover mover(0.0f);
    mover.Start(10.0f, 10.0f, 0);
    mover.Start(20.0f, 10.0f, Mover::FLAG_HOLD);
    mover.Start(30.0f, 10.0f, 0);
    mover.Skip();
    EXPECT_TRUE(mover.IsMoving());
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 10.0f);
    mover.Update(5.0f);
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 15.0f);
    mover.Skip();
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 15.0f);
    mover.Update(5.0f);
    // The held segment has ended; the one behind it is skippable again.
    mover.Skip();
    EXPECT_FALSE(mover.IsMoving());
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 30.0f);
}

TEST(MoverTest, AbortAndTargetOfRelativeQueue) {
    Mover mover(0.0f);
    mover.Start(100.0f, 10.0f, 0);
    mover.Start(5.0f, 10.0f, Mover::FLAG_RELATIVE);
    mover.Start(-20.0f, 10.0f, Mover::FLAG_RELATIVE);
    EXPECT_FLOAT_EQ(mover.GetTargetPos(), 85.0f);
    mover.Update(2.0f);
    mover.Abort();
    EXPECT_FALSE(mover.IsMoving());
    EXPECT_FLOAT_EQ(mover.GetCurrentPos(), 20.0f);
    EXPECT_FLOAT_EQ(mover.GetTargetPos(), 20.0f);
}

TEST(MoverTest, Filters) {
    struct Case {
        unsigned index;
        float atHalf;
    } cases[] = {
        {0, 0.5f},
        {1, 1.0f - std::cos(0.5f * 1.5707964f)},
        {2, std::sin(0.5f * 1.5707964f)},
        {3, 0.5f},
        {63, 0.5f},  // beyond the table: linear, never a read past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Mover mover(0.0f);
        mover.Start(1.0f, 10.0f, c.index);
        mover.Update(5.0f);
        EXPECT_NEAR(mover.GetCurrentPos(), c.atHalf, 1e-6f);
        EXPECT_FLOAT_EQ(mover.CalcPos(0.0f), 0.0f);
        EXPECT_NEAR(mover.CalcPos(1.0f), 1.0f, 1e-6f);
    }
    EXPECT_LT(Mover::AccelFilter(0.25f), 0.25f);
    EXPECT_GT(Mover::DecelFilter(0.25f), 0.25f);
}

}  // namespace
}  // namespace rinto
