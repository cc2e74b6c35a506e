// The alert dialog: where its buttons go, how it is answered (taps, keys, its close condition)
// and what it tells its owner, dragging, and the refusal of a dialog nobody could answer. The
// display is the 960 x 540 frame the dialog falls back on (half a logical unit per pixel).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "InputSteps.h"
#include "SystemSoundProbe.h"
#include "app/TouchFixture.h"
#include "graphics/RenderFixture.h"
#include "ui/AlertDialog.h"

namespace rinto::test {
namespace {

using Layout = AlertDialog::Layout;

TEST(AlertDialogLayoutTest, ButtonsFormARowWhileTheyFitThreeQuartersOfTheWidthElseAColumn) {
    struct Case {
        const char* name;
        float scale;
        Size message;
        // Label sizes, one per button. The widest decides for all: labels of 100 and 180 both give
        // buttons 252 wide, which is 180 plus 72.
        std::vector<Size> labels;
        bool column;
        // Rectangles are relative to the content origin, not to the window.
        std::vector<Rect> buttons;
        Size window;
    };
    // A label without size still gets a full button, at least 200 by 86 at scale 1.
    const Size none(0, 0);
    // The content is 1032 wide, so a row may take 774. Two buttons of 252 with a gap of 30 take
    // 534 and start at (1032 - 534) / 2 = 249. Four of 372 would need 1578, so they become a
    // column of 774, with tops 89 apart. The window adds 94 on both sides, which makes 1220. At
    // half scale the row takes 215 of 516, and its start of 150.5 is cut to 150.
    const Case cases[] = {
        {"no buttons: the message alone, at least the minimum height",
         1,
         Size(400, 100),
         {},
         false,
         {},
         Size(1220, 400)},
        {"one small button, centred",
         1,
         Size(400, 100),
         {Size(80, 54)},
         false,
         {Rect(416, 130, 200, 86)},
         Size(1220, 400)},
        {"two buttons 30 apart, centred, below a tall message",
         1,
         Size(1032, 300),
         {Size(100, 54), Size(180, 54)},
         false,
         {Rect(249, 312, 252, 86), Rect(531, 312, 252, 86)},
         Size(1220, 582)},
        {"four wide buttons: a column three quarters wide",
         1,
         Size(1032, 60),
         {none, Size(300, 54), none, none},
         true,
         {Rect(129, 72, 774, 86), Rect(129, 161, 774, 86), Rect(129, 250, 774, 86), Rect(129, 339, 774, 86)},
         Size(1220, 609)},
        {"a button wider than three quarters: the column and the window grow",
         1,
         Size(600, 60),
         {Size(1100, 54)},
         true,
         {Rect(0, 72, 1172, 86)},
         Size(1360, 400)},
        {"half scale: every length cut to whole pixels",
         0.5f,
         Size(0, 0),
         {none, none},
         false,
         {Rect(150, 65, 100, 43), Rect(265, 65, 100, 43)},
         Size(610, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Layout layout = AlertDialog::CalcLayout(c.scale, c.message, c.labels);
        EXPECT_EQ(layout.column, c.column);
        // An ASSERT, because the loop below indexes both lists with the same number.
        ASSERT_EQ(layout.buttons.size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(layout.buttons[i].origin.x, c.buttons[i].origin.x);
            EXPECT_FLOAT_EQ(layout.buttons[i].origin.y, c.buttons[i].origin.y);
            EXPECT_FLOAT_EQ(layout.buttons[i].size.width, c.buttons[i].size.width);
            EXPECT_FLOAT_EQ(layout.buttons[i].size.height, c.buttons[i].size.height);
        }
        EXPECT_FLOAT_EQ(layout.window.width, c.window.width);
        EXPECT_FLOAT_EQ(layout.window.height, c.window.height);
        // The content starts 94 across and 128 down from the window's corner, which at half scale
        // is 47 and 64.
        EXPECT_FLOAT_EQ(layout.contentOrigin.x, std::floor(94 * c.scale));
        EXPECT_FLOAT_EQ(layout.contentOrigin.y, std::floor(128 * c.scale));
    }
}

TEST(AlertDialogParamTest, ButtonHelpersSetTheLabelsInOrder) {
    AlertDialogParam yesNo;
    yesNo.AddButton("前のボタン");
    // Replaces the labels set so far, so the earlier button must not show up in the list.
    yesNo.SetYesNoButton(1);
    EXPECT_EQ(yesNo.GetButtonLabels(), (std::vector<std::string>{"はい", "いいえ"})) << "yes is button 0";
    EXPECT_EQ(yesNo.selected, 1);

    AlertDialogParam confirm;
    confirm.selected = 3;
    // Also resets the selection: the 3 set above would point past the single button.
    confirm.SetConfirmButton();
    EXPECT_EQ(confirm.GetButtonLabels(), std::vector<std::string>{"確認"});
    EXPECT_EQ(confirm.selected, 0);

    AlertDialogParam own;
    own.AddButton("A");
    own.AddButton("");
    own.AddButton("C");
    EXPECT_EQ(own.GetButtonCount(), 3) << "an empty label is still a button";
    // Labels are kept in one string, each ended by a NUL. Text appended directly has no such end
    // and must still be read as a label.
    own.buttons += "D";
    EXPECT_EQ(own.GetButtonLabels().back(), "D") << "a last label without its NUL counts";
}

// Drives one dialog frame by frame with simulated touches and keys. Open brings it to the open
// state, Touch and Key hand input to the driver, Step lets the dialog see it, and the recorded
// callback calls show what the owner was told.
class AlertDialogTest : public RenderFixture {
protected:
    // Two buttons; every call of the callback is recorded.
    AlertDialogParam Param(int selected = 0) {
        AlertDialogParam param;
        param.message = "よろしいですか？";
        param.AddButton("A");
        param.AddButton("B");
        param.selected = selected;
        // Captures the fixture, so the dialog may call back only while the fixture exists.
        param.callback = [this](int phase, int button) { calls_.emplace_back(phase, button); };
        return param;
    }

    // One frame of the pool the dialog would live in.
    void Step() {
        // The input frame comes first, so the dialog's UI sees events given since the last step.
        // Prepare, UI and Update then run in that order, and the counter lets a test measure
        // delays in frames.
        touch_.Frame(16);
        dialog_->Prepare();
        EXPECT_FALSE(dialog_->UI(true)) << "the dialog is modal";
        dialog_->Update(1);
        ++frames_;
    }
    void Open(const AlertDialogParam& param) {
        dialog_ = std::make_unique<AlertDialog>(param);
        // Opening takes several frames; the limit of 30 turns a dialog that never opens into a
        // failure instead of an endless loop.
        for (int i = 0; i < 30 && dialog_->GetState() != AlertDialog::STATE_OPEN; ++i) Step();
        ASSERT_EQ(dialog_->GetState(), AlertDialog::STATE_OPEN);
    }
    // Frames until the dialog has gone, at most `limit`.
    void RunOut(int limit = 60) {
        // Ends early once the dialog is killed. On a dialog that stays open it runs the full
        // limit, which tests use to give an unwanted answer time to appear.
        for (int i = 0; i < limit && !dialog_->IsKilled(); ++i) Step();
    }
    // The middle of button `i` in logical units.
    Point ButtonCentre(int i) const {
        // Adds up window position, content origin and button rectangle in display pixels, then
        // divides by the scale, because touches are given in logical units: pixel 300 at scale 0.5
        // is 600. The result follows the window's current position, so it changes while the window
        // moves.
        const Layout& layout = dialog_->GetLayout();
        const Rect& r = layout.buttons[static_cast<size_t>(i)];
        const float scale = dialog_->GetScale();
        return Point(
            (dialog_->GetPosition().x + layout.contentOrigin.x + r.origin.x + r.size.width / 2) / scale,
            (dialog_->GetPosition().y + layout.contentOrigin.y + r.origin.y + r.size.height / 2) / scale);
    }
    // Only passes the event on; a Step must follow before the dialog reacts.
    void Touch(host::TouchPhase phase, const Point& p) {
        touch_.Touch(phase, static_cast<int>(p.x), static_cast<int>(p.y));
    }
    void Tap(const Point& p) {
        // The callback runs Step, so a tap or key press made this way takes frames of its own and
        // advances the frame counter.
        TapAt(touch_, p, [this] { Step(); });
    }
    void Press(host::Key key) {
        PressKey(touch_, key, [this] { Step(); });
    }

    TouchDriver touch_;
    std::unique_ptr<AlertDialog> dialog_;
    // Pairs of phase and button, in the order the calls came.
    std::vector<std::pair<int, int>> calls_;
    int frames_ = 0;
};

TEST_F(AlertDialogTest, EveryAnswerGivesExactlyTwoCallsPhaseZeroFirst) {
    struct Case {
        const char* name;
        int selected;
        int answer;
        // Frames after the answering one until the first call.
        int delay;
    };
    // The last two numbers are the expected button and the delay. An answer by touch or key
    // reaches the owner 9 frames after the frame that took it; the close condition answers in that
    // same frame.
    const Case cases[] = {
        {"a tap on the second button", 0, 1, 9},
        {"Enter chooses the selected button", 1, 1, 9},
        {"Tab moves the selection round to the first", 1, 0, 9},
        {"Escape chooses the last button", 0, 1, 9},
        {"the close condition, at once", 0, AlertDialogParam::kClosed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the calls of the previous case have to go first.
        calls_.clear();
        bool closeNow = false;
        AlertDialogParam param = Param(c.selected);
        // The condition refers to a variable of this round, so this dialog must not be stepped
        // once the round is over. The next Open replaces it.
        if (c.answer == AlertDialogParam::kClosed) param.closeCondition = [&closeNow] { return closeNow; };
        Open(param);
        // The case's position in the table picks the input, so the order of the branches must
        // match the order of the rows.
        switch (&c - cases) {
            case 0:
                // Press and release need a frame each; the release is handled by the counted step
                // after the switch.
                Touch(host::TouchPhase::Began, ButtonCentre(1));
                Step();
                Touch(host::TouchPhase::Ended, ButtonCentre(1));
                break;
            case 1:
                touch_.Key(host::Key::Enter, true);
                break;
            case 2:
                // With two buttons and the second selected, one step forward wraps round to the
                // first.
                Press(host::Key::Tab);
                touch_.Key(host::Key::Enter, true);
                break;
            case 3:
                touch_.Key(host::Key::Escape, true);
                break;
            default:
                closeNow = true;
                break;
        }
        // Reset after opening and preparing, so that only the answering frame and those after it
        // count.
        frames_ = 0;
        Step();
        while (calls_.empty() && frames_ < 60) Step();
        // The counter includes the answering frame: a delay of 9 stops the loop at 10, and a call
        // made at once stops it at 1.
        EXPECT_EQ(frames_ - 1, c.delay);
        RunOut();
        EXPECT_TRUE(dialog_->IsKilled());
        const std::vector<std::pair<int, int>> expected = {{0, c.answer}, {1, c.answer}};
        // Comparing the whole list also catches a third call or a wrong order.
        EXPECT_EQ(calls_, expected);
        // Both keys are let go whatever the case used, so that the next case begins with no key
        // held.
        touch_.Key(host::Key::Enter, false);
        touch_.Key(host::Key::Escape, false);
    }
}

TEST_F(AlertDialogTest, ASelectionOutOfRangeStartsOnTheFirstButton) {
    // With two buttons only 0 and 1 are valid. The last value shows that a selection in range is
    // kept.
    for (const int selected : {-1, 2, 7, 1}) {
        SCOPED_TRACE(selected);
        dialog_ = std::make_unique<AlertDialog>(Param(selected));
        EXPECT_EQ(dialog_->GetSelected(), selected == 1 ? 1 : 0);
    }
}

TEST_F(AlertDialogTest, InputWaitsUntilTheWindowIsOpen) {
    dialog_ = std::make_unique<AlertDialog>(Param());
    const Point centre = ButtonCentre(0);
    Tap(centre);
    touch_.Key(host::Key::Enter, true);
    Step();
    touch_.Key(host::Key::Enter, false);
    // Long enough for the window to open and for a 9-frame answer delay to pass, so an early tap
    // or key that had been stored would show up here.
    RunOut(40);
    EXPECT_EQ(dialog_->GetState(), AlertDialog::STATE_OPEN);
    EXPECT_TRUE(calls_.empty()) << "a tap and a key while it slid in";
}

TEST_F(AlertDialogTest, ButtonsRestLitAndOnlyThePressedOneDims) {
    Open(Param());
    // 1 is fully lit and 0 fully dimmed.
    EXPECT_FLOAT_EQ(dialog_->GetHighlight(0), 1);
    EXPECT_FLOAT_EQ(dialog_->GetHighlight(1), 1);
    Touch(host::TouchPhase::Began, ButtonCentre(1));
    for (int i = 0; i < 12; ++i) Step();
    EXPECT_FLOAT_EQ(dialog_->GetHighlight(1), 0) << "held long enough to show the press";
    EXPECT_FLOAT_EQ(dialog_->GetHighlight(0), 1);
    // Pressing already moves the selection, before any release.
    EXPECT_EQ(dialog_->GetSelected(), 1);
    // 200 units down is far outside a button 86 high, while x stays the same.
    Touch(host::TouchPhase::Moved, Point(ButtonCentre(1).x, ButtonCentre(1).y + 200));
    Step();
    EXPECT_FLOAT_EQ(dialog_->GetHighlight(1), 1) << "sliding off lets it go";
    Touch(host::TouchPhase::Ended, Point(ButtonCentre(1).x, ButtonCentre(1).y + 200));
    Step();
    // Waits longer than the 9 frames an answer needs before concluding that none was given.
    RunOut(20);
    EXPECT_TRUE(calls_.empty()) << "a release off the button chooses nothing";
}

TEST_F(AlertDialogTest, ATapBetweenTheButtonsDoesNothingAndADragThereMovesTheWindowWhichSpringsBack) {
    Open(Param());
    const Point left = ButtonCentre(0);
    const Point right = ButtonCentre(1);
    // The buttons are equally wide, so the middle between their centres falls into the gap.
    const Point between((left.x + right.x) / 2, left.y);
    Tap(between);
    RunOut(20);
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(dialog_->GetState(), AlertDialog::STATE_OPEN);

    const Point start = dialog_->GetPosition();
    Touch(host::TouchPhase::Began, between);
    Step();
    Point finger = between;
    // Small steps that add up to 96 across and 80 down in logical units, which is 48 and 40
    // display pixels at half scale.
    for (int i = 0; i < 8; ++i) {
        finger.x += 12;
        finger.y += 10;
        Touch(host::TouchPhase::Moved, finger);
        Step();
    }
    EXPECT_NEAR(dialog_->GetPosition().x - start.x, (finger.x - between.x) * 0.5f, 1.0f) << "display pixels";
    EXPECT_NEAR(dialog_->GetPosition().y - start.y, (finger.y - between.y) * 0.5f, 1.0f);
    // Off the bottom right of the screen, then let go.
    for (int i = 0; i < 10; ++i) {
        // Ten of these add 600 and 400 logical units, 300 and 200 pixels, enough to push the
        // window past the right edge while the finger is still down.
        finger.x += 60;
        finger.y += 40;
        Touch(host::TouchPhase::Moved, finger);
        Step();
    }
    const Size window = dialog_->GetLayout().window;
    EXPECT_GT(dialog_->GetPosition().x + window.width, 960);
    Touch(host::TouchPhase::Ended, finger);
    // The way back is animated, so it gets 60 frames before the position is checked.
    for (int i = 0; i < 60; ++i) Step();
    // Allows half a pixel for a spring that has not come fully to rest.
    EXPECT_LE(dialog_->GetPosition().x + window.width, 960.5f);
    EXPECT_LE(dialog_->GetPosition().y + window.height, 540.5f);
    EXPECT_TRUE(calls_.empty()) << "dragging answers nothing";
}

TEST_F(AlertDialogTest, TheDecideSoundPlaysOncePerAnswer) {
    SystemSoundProbe decide(SYSSE_DECIDE);
    Open(Param());
    // The first tap is the answer. The second tap and the key arrive while the dialog is closing
    // and must neither sound nor answer.
    Tap(ButtonCentre(0));
    Tap(ButtonCentre(1));
    touch_.Key(host::Key::Enter, true);
    RunOut();
    touch_.Key(host::Key::Enter, false);
    EXPECT_EQ(decide.Plays(), 1u) << "the closing dialog heard no more";
    // The first call is phase 0 for button 0, so the later input did not change the answer.
    EXPECT_EQ(calls_.front(), std::make_pair(0, 0));
}

TEST_F(AlertDialogTest, ADialogNobodyCouldAnswerGetsTheConfirmButton) {
    LogCapture log;
    AlertDialogParam mute;
    mute.message = "ボタンがない";
    // Goes through CreateAlertDialog instead of the constructor, because the added button and the
    // log message are expected from that route.
    std::unique_ptr<Task> task = CreateAlertDialog(mute);
    ASSERT_TRUE(task);
    EXPECT_EQ(static_cast<AlertDialog*>(task.get())->GetLayout().buttons.size(), 1u);
    EXPECT_NE(log.Text().find("no button and no close condition"), std::string::npos) << log.Text();

    AlertDialogParam waiting;
    // The condition never becomes true here; having one at all is enough to keep the dialog
    // without buttons.
    waiting.closeCondition = [] { return false; };
    task = CreateAlertDialog(waiting);
    EXPECT_TRUE(static_cast<AlertDialog*>(task.get())->GetLayout().buttons.empty())
        << "a close condition answers it";
}

}  // namespace
}  // namespace rinto::test
