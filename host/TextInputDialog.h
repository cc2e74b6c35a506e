// The desktop's text-input dialog, drawn by the host's widgets as a modal overlay over the frame:
// a dimmed screen, a panel with the title, the message, one edit field (the placeholder greyed
// while it is empty, the input method's composition underlined at the caret, a blinking caret, a
// count of the characters against the limit) and the buttons キャンセル and OK. It takes every
// touch while it is shown. It answers once: the text, or null when cancelled, and then hides.
// TextInputService feeds it the keyboard and the input method. GL thread only.
#pragma once

#include <functional>
#include <string>

#include "host/Painter.h"
#include "host/TextField.h"
#include "host/Widget.h"

namespace host {

class ButtonWidget;
class TextWidget;

struct TextInputRequest {
    // Empty: no title line / no message.
    std::string title;
    std::string message;
    std::string placeholder;
    std::string text;
    // Code points; <= 0: no limit.
    int maxLength = 0;
};

class TextInputDialog : public Widget {
public:
    // The text in UTF-8, or null when cancelled. Called once.
    using Answer = std::function<void(const char* text)>;

    static constexpr float kPanelWidth = 1040;
    static constexpr float kFieldHeight = 104;
    static constexpr float kTextSize = 52;
    // Frames the caret is shown, then hidden.
    static constexpr int kBlinkFrames = 30;

    // Covers a stage of `width` x `height` design units.
    TextInputDialog(const TextInputRequest& request, float width, float height, Answer answer);
    ~TextInputDialog() override;

    // Replaces the field's text (cut at the limit), the caret at its end.
    void SetText(const std::string& utf8);
    // Typed or pasted text at the caret, cut at the limit.
    void Type(const std::string& utf8);
    void Compose(const std::string& utf8);
    bool Backspace();
    bool Delete();
    void MoveCaret(int codes);
    void CaretToStart();
    void CaretToEnd();
    // Answers the text. False while composing: the input method's Enter is its own.
    bool Confirm();
    void Cancel();
    // One frame of the caret's blink.
    void Tick();

    bool Answered() const { return answered_; }
    const TextField& Field() const { return field_; }
    bool CaretShown() const;
    // The edit field in stage space, where the input method's candidate window goes.
    RectF FieldStageBounds() const;
    // The buttons in stage space.
    RectF OkStageBounds() const;
    RectF CancelStageBounds() const;

    bool TakesTouches() const override { return !answered_; }
    // Modal: every touch outside the buttons is taken and does nothing.
    bool OnTouchBegan(const Touch&) override { return true; }
    bool OnScroll(float) override { return true; }

protected:
    void Draw(Painter& painter, const RectF& bounds) override;

private:
    class FieldArea;

    void Finish(const char* text);
    // Lays out the field's texts and the caret after an edit.
    void Refresh();

    TextField field_;
    Answer answer_;
    bool answered_ = false;
    int blink_ = 0;
    RectF panel_;
    RectF fieldRect_;
    FieldArea* area_ = nullptr;
    TextWidget* counter_ = nullptr;
    ButtonWidget* ok_ = nullptr;
    ButtonWidget* cancel_ = nullptr;
};

}  // namespace host
