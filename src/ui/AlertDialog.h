// The modal question box: a framed window with a message and buttons over a dimmed screen. It
// slides in, can be dragged (and springs back when let go outside the screen), and tells its
// owner the answer twice: phase 0 when the answer is given, phase 1 once the window has gone.
// The window is drawn into a texture of its own in display pixels; its sprites ("dialog_frame",
// "dialog_button") come from the system atlas. GL thread only.
//
// Keys: left/right (or up/down, or Tab) move the selected button, Enter chooses it, Escape
// chooses the last button of a dialog that can be cancelled.
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "base/Point.h"
#include "base/Rect.h"
#include "base/Size.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "ui/AlertDialogParam.h"

namespace rinto {

class RenderTexture;

class AlertDialog : public Task, public GestureRecognizer::Listener {
public:
    enum STATE {
        STATE_FINISHED = -1,
        STATE_OPENING = 0,
        STATE_OPENING_WAIT = 1,
        STATE_OPEN = 2,
        STATE_CLOSING_DELAY = 3,
        STATE_CLOSING = 4,
    };

    // Where everything goes, in display pixels. Buttons are relative to the content origin.
    struct Layout {
        Size window;
        Point contentOrigin;
        std::vector<Rect> buttons;
        bool column = false;
    };
    // `scale` is display pixels per logical unit; lengths are cut to whole pixels.
    static Layout CalcLayout(float scale, const Size& message, const std::vector<Size>& labels);

    // Frames of the delay after a tap, and of the opening and closing moves.
    static constexpr float kTapDelayFrames = 10;
    static constexpr float kMoveFrames = 10;
    static constexpr float kGoneFrames = 5;

    explicit AlertDialog(const AlertDialogParam& param);
    ~AlertDialog() override;

    bool IsKilled() override { return state_ == STATE_FINISHED; }
    void Prepare() override;
    // Modal: always false. Input only while open and not closing.
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    int GetState() const { return state_; }
    int GetSelected() const { return selected_; }
    // Top-left corner of the window, display pixels.
    const Point& GetPosition() const { return position_; }
    const Layout& GetLayout() const { return layout_; }
    float GetScale() const { return scale_; }
    float GetHighlight(int button) const {
        return buttons_[static_cast<size_t>(button)]->highlight.GetCurrentPos();
    }

private:
    struct Button {
        Text label;
        // Rests at 1; 0 while pressed.
        Mover highlight{1.0f};
    };

    void Close(float delayFrames);
    void Choose(int button, const char* sound);
    int FindButton(float x, float y) const;
    void ReadKeys();
    void PullBack(float frames);
    // True when the selection or a highlight differs from what the texture shows.
    bool ContentsChanged();
    void RenderContents();

    AlertDialogParam param_;
    GestureRecognizer recognizer_;
    int state_ = STATE_OPENING;
    int selected_ = 0;
    int pressed_ = -1;
    bool dragging_ = false;
    bool conditionFired_ = false;
    float closeDelay_ = 0;
    float goneWait_ = 0;
    float scale_ = 0.5f;
    Size display_;
    Point position_;
    Point velocity_;
    Layout layout_;
    std::unique_ptr<RenderTexture> texture_;
    Text message_;
    std::vector<std::unique_ptr<Button>> buttons_;
    // What the texture shows; no highlight and no selection before the first draw.
    std::vector<float> drawnHighlights_;
    int drawnSelected_ = -3;
    Mover slide_{1.0f};
    Mover alpha_{0.0f};
};

// Task factory. A dialog with neither buttons nor a close condition could never be answered: it
// gets the confirm button, with a log line.
std::unique_ptr<Task> CreateAlertDialog(const AlertDialogParam& param);

}  // namespace rinto
