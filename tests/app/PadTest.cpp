/*
 * Checks how queued input turns into the per-frame state of the pad. Touch, Key and Wheel only
 * queue events; Frame then applies them, and the pad's getters show the result until the next
 * Frame. A touch changes state at most once per frame, so an event that would need a second change
 * waits for a later frame, and keys queued behind it wait too. Key presses, key releases and wheel
 * turns that need not wait are gathered into the one frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchFixture.h"
#include "app/Pad.h"

namespace rinto::test {
namespace {

using Phase = host::TouchPhase;

class PadTest : public TouchFixture {};

// A record goes from BEGAN to HELD to RELEASED, stays readable for that one frame and is gone in
// the next.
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

    // An id without a record gives a zeroed one that carries the id asked for, so a matching id
    // does not prove that the touch exists; the state does.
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
    // 258 touches reach past the wrap: number 255 has id 255, number 256 has 0 and number 257 has
    // 1.
    for (int i = 0; i < 258; ++i) {
        Touch(Phase::Began, i, i);
        Frame(16);
        ASSERT_EQ(Pad::GetTouchDataByIndex(0).id, i % 256) << "touch " << i;
        Touch(Phase::Ended, i, i);
        Frame(16);
        // The second frame drops the released record, so that index 0 is the new touch in the next
        // round.
        Frame(16);
    }
}

// What the pad shows after each frame, as "STATE x,y #id" (or "none"), for touches queued
// before the frame: 'b'egan, 'm'oved, 'e'nded, 'c'ancelled, each at its own point.
struct TouchEvent {
    char phase;
    int x, y;
};

TEST_F(PadTest, TouchesQueuedInOneFrameAreNotLost) {
    struct Case {
        const char* what;
        // An empty inner list is a frame without input of its own, in which a waiting event can
        // still take effect.
        std::vector<std::vector<TouchEvent>> frames;
        std::vector<std::string> seen;
    } cases[] = {
        {"pressed and released in one frame: seen down, then up",
         {{{'b', 10, 20}, {'e', 10, 20}}, {}, {}},
         {"BEGAN 10,20 #0", "RELEASED 10,20 #0", "none"}},
        {"a press, moves and the release in one frame: the start, then the end where it moved to",
         {{{'b', 10, 20}, {'m', 30, 40}, {'m', 50, 60}, {'e', 50, 60}}, {}},
         {"BEGAN 10,20 #0", "RELEASED 50,60 #0"}},
        {"moves of a held touch in one frame: the last place",
         {{{'b', 1, 1}}, {{'m', 5, 5}, {'m', 7, 8}}, {}},
         {"BEGAN 1,1 #0", "HELD 7,8 #0", "HELD 7,8 #0"}},
        {"released and pressed again in one frame: the release, then a new touch",
         {{{'b', 1, 1}}, {{'e', 1, 1}, {'b', 9, 9}, {'e', 9, 9}}, {}, {}},
         {"BEGAN 1,1 #0", "RELEASED 1,1 #0", "BEGAN 9,9 #1", "RELEASED 9,9 #1"}},
        {"the finger begins again without an end: the old touch is cancelled first",
         {{{'b', 1, 1}}, {{'b', 4, 4}}, {}},
         {"BEGAN 1,1 #0", "CANCELLED 1,1 #0", "BEGAN 4,4 #1"}},
        {"a move or an end without a touch goes nowhere",
         {{{'m', 1, 1}, {'e', 1, 1}, {'c', 1, 1}}},
         {"none"}},
    };
    // Indexed by the record's state, so the order must follow the numbers of the STATE constants,
    // with 0 for no touch.
    const char* const names[] = {"NONE", "BEGAN", "HELD", "RELEASED", "CANCELLED"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<std::string> seen;
        // Take the release and new press queued together: frame 2 shows only the end of #0, frame
        // 3 begins #1 and frame 4 releases it, although all three events came before frame 2.
        for (const std::vector<TouchEvent>& frame : c.frames) {
            for (const TouchEvent& event : frame) {
                const Phase phase = event.phase == 'b'   ? Phase::Began
                                    : event.phase == 'm' ? Phase::Moved
                                    : event.phase == 'e' ? Phase::Ended
                                                         : Phase::Cancelled;
                Touch(phase, event.x, event.y);
            }
            Frame(16);
            // Even while a new press waits, the pad shows one touch at a time, so index 0 is the
            // whole picture.
            ASSERT_LE(Pad::GetTouchCount(), 1u);
            const Pad::TouchData touch = Pad::GetTouchDataByIndex(0);
            seen.push_back(Pad::GetTouchCount() == 0
                               ? "none"
                               : std::string(names[touch.state]) + " " + std::to_string(touch.x) + "," +
                                     std::to_string(touch.y) + " #" + std::to_string(touch.id));
        }
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(PadTest, EveryHostKeyGivesItsBit) {
    const struct {
        host::Key key;
        uint32_t bit;
    } cases[] = {
        {host::Key::Up, Pad::KEY_UP},
        {host::Key::Down, Pad::KEY_DOWN},
        {host::Key::Left, Pad::KEY_LEFT},
        {host::Key::Right, Pad::KEY_RIGHT},
        {host::Key::PageUp, Pad::KEY_PAGEUP},
        {host::Key::PageDown, Pad::KEY_PAGEDOWN},
        {host::Key::Enter, Pad::KEY_DECIDE},
        {host::Key::Space, Pad::KEY_DECIDE},
        {host::Key::Escape, Pad::KEY_CANCEL},
        {host::Key::Backspace, Pad::KEY_CANCEL},
        {host::Key::MouseRight, Pad::KEY_CANCEL},
        {host::Key::Ctrl, Pad::KEY_SKIP},
        {host::Key::Delete, Pad::KEY_DELETE},
        {host::Key::Tab, Pad::KEY_TAB},
        {host::Key::Home, Pad::KEY_HOME},
        {host::Key::End, Pad::KEY_END},
        {host::Key::A, Pad::KEY_AUTO},
        {host::Key::H, Pad::KEY_HIDE},
        {host::Key::V, Pad::KEY_VOICE},
    };
    // Makes a key added to the host fail here until the table gets a row for it.
    EXPECT_EQ(std::size(cases), size_t(host::kKeyCount)) << "every host key is in the table";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        Key(c.key, true);
        Frame(16);
        const Pad::KeyData keys = Pad::GetKeyData();
        // The exact comparison needs words free of the key before; the extra frame at the end of
        // each round clears the released bit.
        EXPECT_EQ(keys.bits[Pad::KEYS_PRESSED], c.bit);
        EXPECT_EQ(keys.bits[Pad::KEYS_HELD], c.bit);
        EXPECT_EQ(keys.bits[Pad::KEYS_RELEASED], 0u);
        Key(c.key, false);
        Frame(16);
        EXPECT_FALSE(Pad::IsKeyPressed(c.bit));
        EXPECT_FALSE(Pad::IsKeyHeld(c.bit));
        EXPECT_EQ(Pad::GetKeyData().bits[Pad::KEYS_RELEASED], c.bit);
        Frame(16);
        EXPECT_EQ(Pad::GetKeyData().bits[Pad::KEYS_RELEASED], 0u);
    }
}

TEST_F(PadTest, KeyWordsFollowPressesRepeatsAndReleasesFrameByFrame) {
    auto words = [] {
        const Pad::KeyData keys = Pad::GetKeyData();
        return std::vector<uint32_t>{keys.bits[Pad::KEYS_PRESSED], keys.bits[Pad::KEYS_HELD],
                                     keys.bits[Pad::KEYS_RELEASED]};
    };
    const uint32_t decide = Pad::KEY_DECIDE;
    const uint32_t skip = Pad::KEY_SKIP;

    Key(host::Key::Ctrl, true);
    Frame(16);
    EXPECT_EQ(words(), (std::vector<uint32_t>{skip, skip, 0}));
    Frame(16);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0, skip, 0})) << "held, not pressed again";
    Key(host::Key::Ctrl, true, true);
    Frame(16);
    EXPECT_EQ(words(), (std::vector<uint32_t>{skip, skip, 0})) << "the OS repeat is a press";

    // Pressed and let go between two frames: both seen in the one frame.
    Key(host::Key::Enter, true);
    Key(host::Key::Enter, false);
    Frame(16);
    // The held word shows the end of the frame: Ctrl is still down and Enter is not, though Enter
    // appears in both other words.
    EXPECT_EQ(words(), (std::vector<uint32_t>{decide, skip, decide}));

    // Two keys of one bit: it is let go with the last of them.
    Key(host::Key::Enter, true);
    Key(host::Key::Space, true);
    Frame(16);
    Key(host::Key::Enter, false);
    Frame(16);
    // Space still holds the bit, so letting go of Enter changes nothing: a bit stays held while
    // one of its keys is down.
    EXPECT_EQ(words(), (std::vector<uint32_t>{0, skip | decide, 0}));
    Key(host::Key::Space, false);
    Key(host::Key::Ctrl, false);
    Frame(16);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0, 0, skip | decide}));
}

TEST_F(PadTest, WheelIsAPerFrameDeltaAndUpPressesTheBacklog) {
    Wheel(2);
    Wheel(1);
    Frame(16);
    // Turns within one frame add up, 2 + 1 = 3, and the sum starts again at 0 with the next frame.
    // Turning up gives a press without a hold, and turning down gives no key at all.
    EXPECT_EQ(Pad::GetWheelDelta(), 3);
    EXPECT_TRUE(Pad::IsKeyPressed(Pad::KEY_BACKLOG));
    EXPECT_FALSE(Pad::IsKeyHeld(Pad::KEY_BACKLOG));
    Frame(16);
    EXPECT_EQ(Pad::GetWheelDelta(), 0);
    EXPECT_FALSE(Pad::IsKeyPressed(Pad::KEY_BACKLOG));
    Wheel(-1);
    Frame(16);
    EXPECT_EQ(Pad::GetWheelDelta(), -1);
    EXPECT_FALSE(Pad::IsKeyPressed(Pad::KEY_BACKLOG));
}

// Touches and keys are taken in order of arrival. The first frame takes the begin and stops at the
// end, so Escape behind it is seen in the second frame, along with the release.
TEST_F(PadTest, KeysQueuedAfterAWaitingTouchWaitWithIt) {
    Touch(Phase::Began, 5, 5);
    Touch(Phase::Ended, 5, 5);
    Key(host::Key::Escape, true);
    Frame(16);
    EXPECT_EQ(Pad::GetTouchDataByIndex(0).state, Pad::STATE_BEGAN);
    EXPECT_FALSE(Pad::IsKeyPressed(Pad::KEY_CANCEL)) << "the key came after the release";
    Frame(16);
    EXPECT_EQ(Pad::GetTouchDataByIndex(0).state, Pad::STATE_RELEASED);
    EXPECT_TRUE(Pad::IsKeyPressed(Pad::KEY_CANCEL));
}

}  // namespace
}  // namespace rinto::test
