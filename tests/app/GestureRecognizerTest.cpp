/*
 * Drives a gesture recogniser with scripted touches and compares what its listener hears, joined
 * into one string, with the expected events. Touches are queued first, Frame then advances the
 * clock and the pad, and Update lets the recogniser look at the result, so that order decides in
 * which frame an event appears. Update's answer, collected as 1 or 0 per frame, tells whether a
 * gesture was being tracked, and it is still 1 in the frame that ends one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchFixture.h"
#include "app/GestureRecognizer.h"
#include "app/Pad.h"

namespace rinto::test {
namespace {

using Phase = host::TouchPhase;

class Recorder : public GestureRecognizer::Listener {
public:
    // The answer decides whether the recogniser follows the touch: with accept false nothing after
    // this call is reported.
    bool OnBegin(GestureRecognizer*, int x, int y) override {
        Add("begin " + Pos(x, y));
        return accept;
    }
    void OnEnd(GestureRecognizer*) override { Add("end"); }
    void OnShowPress(GestureRecognizer*, int x, int y) override { Add("press " + Pos(x, y)); }
    void OnTap(GestureRecognizer*, int x, int y) override { Add("tap " + Pos(x, y)); }
    void OnLongPress(GestureRecognizer*, int x, int y) override { Add("long " + Pos(x, y)); }
    void OnScroll(GestureRecognizer*, int x0, int y0, int x1, int y1) override {
        Add("scroll " + Pos(x0, y0) + " " + Pos(x1, y1));
    }
    void OnFling(GestureRecognizer*, int vx, int vy) override { Add("fling " + Pos(vx, vy)); }
    void OnCancel(GestureRecognizer*) override { Add("cancel"); }

    static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    // Joining the events with "; " lets a single comparison check their order and number as well
    // as their content.
    void Add(const std::string& event) { events += (events.empty() ? "" : "; ") + event; }

    bool accept = true;
    std::string events;
};

// One frame of a script: an optional touch event (before the frame), then the frame itself.
struct Step {
    char event;  // 'b'egan, 'm'oved, 'e'nded, 'c'ancelled, '-' none; upper case for finger 1
    int x;
    int y;
    // Must not be negative when given to Play, which hands it straight to Frame; only
    // ScriptedSequences gives negative values a meaning.
    double milliseconds = 16;  // clock advance of the frame
};

class GestureRecognizerTest : public TouchFixture {
protected:
    // Runs the steps and returns the recogniser's answers, one character per frame.
    std::string Play(GestureRecognizer& recognizer, const std::vector<Step>& steps) {
        std::string tracking;
        for (const Step& step : steps) {
            const int finger = (step.event >= 'A' && step.event <= 'Z') ? 1 : 0;
            // Setting bit 0x20 turns 'B' (0x42) into 'b' (0x62), so both fingers share the cases.
            // '-' (0x2D) has that bit already and falls to the default.
            switch (step.event | 0x20) {
                case 'b':
                    Touch(Phase::Began, step.x, step.y, finger);
                    break;
                case 'm':
                    Touch(Phase::Moved, step.x, step.y, finger);
                    break;
                case 'e':
                    Touch(Phase::Ended, step.x, step.y, finger);
                    break;
                case 'c':
                    Touch(Phase::Cancelled, step.x, step.y, finger);
                    break;
                default:
                    break;
            }
            Frame(step.milliseconds);
            tracking += recognizer.Update() ? '1' : '0';
        }
        return tracking;
    }
};

// The table pins down the limits. A move of 10 units is still a possible tap and 20 is a scroll,
// whose first event covers the whole way from the press. A tap reports the press point: released
// at 104,203 it gives 100,200. A fling carries the movement of the last frame before the release,
// so 130,100 to 170,130 gives 40,30.
TEST_F(GestureRecognizerTest, ScriptedSequences) {
    struct Case {
        const char* what;
        // Once a long press has fired, the release no longer taps and even 5 units of movement
        // scroll.
        bool longPress;
        std::vector<Step> steps;
        const char* events;
        // One character per frame, not per step: a step with a negative time adds none. Pressed
        // and released within one frame has three steps but gives "11".
        const char* tracking;
    } cases[] = {
        {"tap after 100 ms",
         false,
         {{'b', 100, 200, 0}, {'m', 104, 203, 50}, {'e', 104, 203, 50}, {'-', 0, 0}},
         "begin 100,200; tap 100,200; end",
         "1110"},
        {"held 200 ms: show-press, then tap",
         false,
         {{'b', 100, 200, 0}, {'-', 0, 0, 100}, {'-', 0, 0, 100}, {'-', 0, 0, 100}, {'e', 100, 200}},
         "begin 100,200; press 100,200; tap 100,200; end",
         "11111"},
        {"show-press only once the time has passed, not at 149 ms",
         false,
         {{'b', 10, 10, 0}, {'-', 0, 0, 149}, {'e', 10, 10}},
         "begin 10,10; tap 10,10; end",
         "111"},
        {"long press enabled: held 1.2 s, then scrolling, no tap on release",
         true,
         {{'b', 300, 300, 0}, {'-', 0, 0, 600}, {'m', 305, 300, 600}, {'-', 0, 0, 100}, {'e', 305, 300}},
         "begin 300,300; press 300,300; long 305,300; scroll 300,300 305,300; end",
         "11111"},
        {"long press disabled: held 1.2 s is still a tap",
         false,
         {{'b', 300, 300, 0}, {'-', 0, 0, 1200}, {'e', 300, 300}},
         "begin 300,300; press 300,300; tap 300,300; end",
         "111"},
        {"moving 20 units scrolls and ends without a tap or fling",
         false,
         {{'b', 100, 100, 0}, {'m', 110, 100}, {'m', 120, 100}, {'m', 120, 101}, {'e', 120, 101}},
         "begin 100,100; scroll 100,100 120,100; end",
         "11111"},
        {"a swipe whose last frame moved 40 units flings with that movement",
         false,
         {{'b', 100, 100, 0}, {'m', 130, 100}, {'m', 170, 130}, {'e', 170, 130}},
         "begin 100,100; scroll 100,100 130,100; scroll 130,100 170,130; fling 40,30; end",
         "1111"},
        {"a swipe that stopped before the release does not fling",
         false,
         {{'b', 100, 100, 0}, {'m', 150, 100}, {'-', 0, 0}, {'e', 150, 100}},
         "begin 100,100; scroll 100,100 150,100; end",
         "1111"},
        {"cancelled by the host",
         false,
         {{'b', 50, 60, 0}, {'m', 90, 60}, {'c', 90, 60}, {'-', 0, 0}},
         "begin 50,60; scroll 50,60 90,60; cancel; end",
         "1110"},
        {"a second finger while tracking changes nothing",
         false,
         {{'b', 100, 100, 0}, {'B', 900, 900}, {'M', 950, 900}, {'E', 950, 900}, {'e', 100, 100}},
         "begin 100,100; tap 100,100; end",
         "11111"},
        {"pressed again the frame after a release: a second tap",
         false,
         {{'b', 100, 100, 0}, {'e', 100, 100}, {'b', 400, 400}, {'e', 400, 400}},
         "begin 100,100; tap 100,100; end; begin 400,400; tap 400,400; end",
         "1111"},
        {"pressed and released within one frame: still a tap",
         false,
         {{'b', 100, 200, -1}, {'e', 100, 200}, {'-', 0, 0}},
         "begin 100,200; tap 100,200; end",
         "11"},
        {"released and pressed again within one frame: the tap, then the new touch",
         false,
         {{'b', 100, 100, 0},
          {'-', 0, 0},
          {'e', 100, 100, -1},
          {'b', 400, 400},
          {'e', 400, 400},
          {'-', 0, 0}},
         "begin 100,100; tap 100,100; end; begin 400,400; tap 400,400; end",
         "11111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a pad with no touch left over, so the fixture is torn down and set up
        // again inside the one test.
        TearDown();
        SetUp();
        Recorder recorder;
        GestureRecognizer recognizer(&recorder);
        recognizer.SetLongPressEnabled(c.longPress);
        // A step with a negative clock advance only delivers its event, within the next frame.
        std::string tracking;
        for (const Step& step : c.steps) {
            if (step.milliseconds < 0) {
                // Only begin and end are told apart; any other letter is delivered as a move.
                Touch(step.event == 'e'   ? Phase::Ended
                      : step.event == 'b' ? Phase::Began
                                          : Phase::Moved,
                      step.x, step.y);
                continue;
            }
            tracking += Play(recognizer, {step});
        }
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(tracking, c.tracking);
    }
}

TEST_F(GestureRecognizerTest, RefusedBeginHearsNothingMore) {
    Recorder recorder;
    recorder.accept = false;
    GestureRecognizer recognizer(&recorder);
    // The later move of 195 units would be a scroll, had the touch been accepted.
    EXPECT_EQ(Play(recognizer, {{'b', 5, 5, 0}, {'m', 200, 5}, {'e', 200, 5}}), "000");
    EXPECT_EQ(recorder.events, "begin 5,5");
}

TEST_F(GestureRecognizerTest, CancelEndsATrackedGestureOnce) {
    Recorder recorder;
    GestureRecognizer recognizer(&recorder);
    // Cancel answers whether there was a gesture to end, so it is false before the first press and
    // again on the second call.
    EXPECT_FALSE(recognizer.Cancel());
    EXPECT_EQ(Play(recognizer, {{'b', 5, 5, 0}}), "1");
    EXPECT_TRUE(recognizer.Cancel());
    EXPECT_FALSE(recognizer.Cancel());
    // The finger is still down, but that touch is no longer tracked: neither a tap nor a new
    // begin until the next press.
    EXPECT_EQ(Play(recognizer, {{'m', 6, 5}, {'e', 6, 5}, {'b', 7, 7}}), "001");
    EXPECT_EQ(recorder.events, "begin 5,5; cancel; end; begin 7,7");
}

TEST_F(GestureRecognizerTest, ReleaseMissedWhileNotUpdatedCancels) {
    Recorder recorder;
    GestureRecognizer recognizer(&recorder);
    EXPECT_EQ(Play(recognizer, {{'b', 5, 5, 0}}), "1");
    // Two frames without the recogniser: the pad sees the release and then drops the record.
    Touch(Phase::Ended, 5, 5);
    Frame(16);
    Frame(16);
    // The touch is gone from the pad without Update having seen its release, so the gesture ends
    // as a cancel and not as a tap. The frame that reports this still answers true.
    EXPECT_TRUE(recognizer.Update());
    EXPECT_FALSE(recognizer.Update());
    EXPECT_EQ(recorder.events, "begin 5,5; cancel; end");
}

}  // namespace
}  // namespace rinto::test
