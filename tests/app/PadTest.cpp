#include "app/Pad.h"

#include <gtest/gtest.h>

#include "TouchFixture.h"

namespace rinto::test {
namespace {

using Phase = host::TouchPhase;

class PadTest : public TouchFixture {};

TEST_F(PadTest, RecordMovesThroughItsStates) {
    EXPECT_EQ(Pad::GetTouchCount(), 0u);
    Touch(Phase::Began, 10, 20);
    Frame(16);
    ASSERT_EQ(Pad::GetTouchCount(), 1u);
    Pad::TouchData touch = Pad::GetTouchDataByIndex(0);
    EXPECT_EQ(touch.state, Pad::STATE_BEGAN);
    EXPECT_EQ(touch.x, 10);
    EXPECT_EQ(touch.y, 20);

    Touch(Phase::Moved, 30, 40);
    Frame(16);
    touch = Pad::GetTouchDataById(touch.id);
    EXPECT_EQ(touch.state, Pad::STATE_HELD);
    EXPECT_EQ(touch.x, 30);
    EXPECT_EQ(touch.y, 40);

    Touch(Phase::Ended, 99, 99);
    Frame(16);
    touch = Pad::GetTouchDataById(touch.id);
    EXPECT_EQ(touch.state, Pad::STATE_RELEASED);
    EXPECT_EQ(touch.x, 30) << "the release keeps the last position";
    Frame(16);
    EXPECT_EQ(Pad::GetTouchCount(), 0u);

    const Pad::TouchData unknown = Pad::GetTouchDataById(77);
    EXPECT_EQ(unknown.id, 77);
    EXPECT_EQ(unknown.state, 0);
    EXPECT_EQ(unknown.x, 0);

    Touch(Phase::Began, 1, 1);
    Frame(16);
    Touch(Phase::Cancelled, 1, 1);
    Frame(16);
    EXPECT_EQ(Pad::GetTouchDataByIndex(0).state, Pad::STATE_CANCELLED);
}

TEST_F(PadTest, IdsWrapFrom255To0) {
    for (int i = 0; i < 258; ++i) {
        Touch(Phase::Began, i, i);
        Frame(16);
        ASSERT_EQ(Pad::GetTouchDataByIndex(0).id, i % 256) << "touch " << i;
        Touch(Phase::Ended, i, i);
        Frame(16);
        Frame(16);
    }
}

TEST_F(PadTest, KeysAreNeverDown) {
    Touch(Phase::Began, 1, 1);
    Frame(16);
    const Pad::KeyData keys = Pad::GetKeyData();
    for (uint32_t word : keys.bits) EXPECT_EQ(word, 0u);
}

}  // namespace
}  // namespace rinto::test
