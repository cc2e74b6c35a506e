/*
 * Builds the dialog's widget tree and lays out its panel once in the constructor, then turns each
 * edit into a fresh layout of the field. The public editing calls change the TextField and go on
 * to Refresh, which restarts the blink, hands the field to FieldArea::Show and updates the
 * counter. Confirm and Cancel meet in Finish, which marks the dialog answered, hides it and calls
 * the answer. The child pointers kept here are borrowed: the widgets belong to the tree.
 */
#include "host/TextInputDialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "host/ButtonWidget.h"
#include "host/TextWidget.h"

namespace host {
namespace {

// Alpha is the top byte; of these colours the backdrop alone is translucent, so the frame shows
// through it.
constexpr uint32_t kBackdrop = 0x99000000;
constexpr uint32_t kPanel = 0xFFFAF8F5;
constexpr uint32_t kPanelEdge = 0xFFD9D2C8;
constexpr uint32_t kInk = 0xFF1E1E1E;
constexpr uint32_t kMessageInk = 0xFF505050;
constexpr uint32_t kPlaceholderInk = 0xFFA8A8A8;
constexpr uint32_t kCounterInk = 0xFF8A8A8A;
constexpr uint32_t kAccent = 0xFF3A6EA5;
constexpr uint32_t kAccentPressed = 0xFF2A5585;
constexpr uint32_t kFieldEdge = 0xFFB8B8B8;
constexpr uint32_t kQuiet = 0xFFE6E2DC;
constexpr uint32_t kQuietPressed = 0xFFCFC9C0;

// Lengths are in design units. The panel's 1040 less this padding on both sides leaves 928 for the
// content.
constexpr float kPadding = 56;
constexpr float kTitleSize = 46;
constexpr float kMessageSize = 36;
constexpr float kCounterSize = 28;
constexpr float kGap = 24;
constexpr float kFieldInset = 24;
constexpr float kButtonWidth = 240;
constexpr float kButtonHeight = 92;
constexpr float kCaretWidth = 3;
constexpr float kUnderline = 3;

}  // namespace

// The edit field: its frame, the texts in a clip of their own scrolled to keep the caret in
// view, the composition's underline and the caret.
class TextInputDialog::FieldArea : public Widget {
public:
    FieldArea(const std::string& placeholder, float width, float height) {
        SetSize(width, height);
        placeholder_ = AddChild(std::make_unique<TextWidget>(placeholder, kTextSize, kPlaceholderInk));
        before_ = AddChild(std::make_unique<TextWidget>("", kTextSize, kInk));
        composition_ = AddChild(std::make_unique<TextWidget>("", kTextSize, kInk));
        after_ = AddChild(std::make_unique<TextWidget>("", kTextSize, kInk));
    }

    // Lays the three texts end to end from their measured widths, so each SetText has to come
    // before the widths are read. What the drawing needs later is saved in members; call this
    // again after any change to the field.
    void Show(const TextField& field, bool caretShown) {
        before_->SetText(field.TextBeforeCaret());
        composition_->SetText(field.Composition());
        after_->SetText(field.TextAfterCaret());
        placeholder_->SetVisible(field.Empty() && !field.Composing());
        const float inner = Width() - 2 * kFieldInset;
        // Measured from the start of the text and placed after the composition. In a field 928
        // wide `inner` is 880, so a caret at 1000 needs a scroll of at least 123, which draws it
        // from 901 to 904, ending exactly at the right inset.
        const float caret = before_->Width() + composition_->Width();
        // The caret stays inside the field; the text moves instead.
        scroll_ = std::clamp(scroll_, std::max(0.0f, caret - inner + kCaretWidth), caret);
        // The scroll carries over from the last layout, so a caret moving within view leaves the
        // text where it is.
        const float left = kFieldInset - scroll_;
        const float middle = Height() / 2;
        placeholder_->SetAnchor(0, 0.5f);
        placeholder_->SetPosition(kFieldInset, middle);
        float x = left;
        for (TextWidget* text : {before_, composition_, after_}) {
            text->SetAnchor(0, 0.5f);
            text->SetPosition(x, middle);
            x += text->Width();
        }
        compositionLeft_ = left + before_->Width();
        compositionWidth_ = composition_->Width();
        caretX_ = left + caret;
        caretShown_ = caretShown;
    }
    void SetCaretShown(bool shown) { caretShown_ = shown; }

protected:
    void Draw(Painter& painter, const RectF& bounds) override {
        painter.FillRect(bounds, kFieldEdge);
        painter.FillRect({bounds.x + 2, bounds.y + 2, bounds.width - 4, bounds.height - 4}, 0xFFFFFFFF);
        painter.FillRect({bounds.x, bounds.y, bounds.width, 4}, kAccent);
    }
    // The clip reaches half an inset beyond the text on either side. The underline and the caret
    // are drawn inside it, before the child texts, at the places Show saved.
    void BeginChildren(Painter& painter, const RectF& bounds) override {
        const RectF inner{bounds.x + kFieldInset / 2, bounds.y, bounds.width - kFieldInset, bounds.height};
        painter.PushClip(inner);
        const float lineHeight = std::max(before_->Height(), placeholder_->Height());
        const float baseline = bounds.y + (bounds.height - lineHeight) / 2;
        if (compositionWidth_ > 0) {
            painter.FillRect({bounds.x + compositionLeft_, baseline + 4, compositionWidth_, kUnderline},
                             kInk);
        }
        if (caretShown_) {
            painter.FillRect({bounds.x + caretX_, baseline + 4, kCaretWidth, lineHeight - 8}, kAccent);
        }
    }
    // Balances the PushClip in BeginChildren.
    void EndChildren(Painter& painter) override { painter.PopClip(); }

private:
    TextWidget* placeholder_ = nullptr;
    TextWidget* before_ = nullptr;
    TextWidget* composition_ = nullptr;
    TextWidget* after_ = nullptr;
    float scroll_ = 0;
    float compositionLeft_ = 0;
    float compositionWidth_ = 0;
    float caretX_ = 0;
    bool caretShown_ = true;
};

TextInputDialog::TextInputDialog(const TextInputRequest& request, float width, float height, Answer answer)
    : field_(request.maxLength), answer_(std::move(answer)) {
    SetSize(width, height);
    field_.SetText(request.text);
    const float contentWidth = kPanelWidth - 2 * kPadding;

    // Built top down; the panel's height is known once every text is laid out.
    TextWidget* title = nullptr;
    if (!request.title.empty())
        title = AddChild(std::make_unique<TextWidget>(request.title, kTitleSize, kInk));
    TextWidget* message = nullptr;
    if (!request.message.empty()) {
        message =
            AddChild(std::make_unique<TextWidget>(request.message, kMessageSize, kMessageInk, contentWidth));
    }
    counter_ = AddChild(std::make_unique<TextWidget>("", kCounterSize, kCounterInk));
    float contentHeight = 0;
    if (title) contentHeight += title->Height() + kGap;
    if (message) contentHeight += message->Height() + kGap;
    // The counter has no text yet and may measure zero; its font size then reserves the line.
    const float counterHeight = counter_->Height() > 0 ? counter_->Height() : kCounterSize;
    // With no title or message and a counter 28 high this is 104 + 8 + 28 + 24 + 92 = 256, which
    // makes the panel 368 high.
    contentHeight += kFieldHeight + 8 + counterHeight + kGap + kButtonHeight;
    const float panelHeight = contentHeight + 2 * kPadding;
    // A little above the middle, as the platform's dialogs sit above its keyboard.
    panel_ = {(width - kPanelWidth) / 2, (height - panelHeight) / 2 + 60, kPanelWidth, panelHeight};

    const float left = panel_.x + kPadding;
    // Y runs up, so the layout starts below the panel's top edge and lowers `top` by each item and
    // its gap.
    float top = panel_.y + panel_.height - kPadding;
    for (TextWidget* text : {title, message}) {
        if (!text) continue;
        text->SetAnchor(0, 1);
        text->SetPosition(left, top);
        top -= text->Height() + kGap;
    }
    fieldRect_ = {left, top - kFieldHeight, contentWidth, kFieldHeight};
    area_ = AddChild(std::make_unique<FieldArea>(request.placeholder, contentWidth, kFieldHeight));
    area_->SetPosition(fieldRect_.x, fieldRect_.y);
    top = fieldRect_.y - 8;
    counter_->SetAnchor(1, 1);
    counter_->SetPosition(left + contentWidth, top);

    // The buttons are placed from the panel's bottom. Within the 928 of content OK starts at 688
    // and the cancel button at 424, a gap of 24 between them.
    const float buttonsY = panel_.y + kPadding;
    ok_ = AddChild(std::make_unique<ButtonWidget>("OK", kButtonWidth, kButtonHeight, 40));
    ok_->SetPosition(left + contentWidth - kButtonWidth, buttonsY);
    ok_->SetColors(kAccent, kAccentPressed);
    // Confirm refuses while a composition is open, so the click inserts it first, which also ends
    // it. The limit still applies.
    ok_->SetOnClick([this] {
        // A click takes what is being composed as typed.
        if (field_.Composing()) field_.Insert(field_.Composition());
        Confirm();
    });
    cancel_ = AddChild(std::make_unique<ButtonWidget>("キャンセル", kButtonWidth, kButtonHeight, 40));
    cancel_->SetPosition(left + contentWidth - 2 * kButtonWidth - kGap, buttonsY);
    cancel_->SetColors(kQuiet, kQuietPressed);
    cancel_->SetCaptionColor(kInk);
    cancel_->SetOnClick([this] { Cancel(); });
    // Comes last because it uses both the field area and the counter.
    Refresh();
}

TextInputDialog::~TextInputDialog() = default;

void TextInputDialog::SetText(const std::string& utf8) {
    field_.SetText(utf8);
    Refresh();
}

void TextInputDialog::Type(const std::string& utf8) {
    field_.Insert(utf8);
    Refresh();
}

void TextInputDialog::Compose(const std::string& utf8) {
    field_.SetComposition(utf8);
    Refresh();
}

bool TextInputDialog::Backspace() {
    const bool changed = field_.Backspace();
    Refresh();
    return changed;
}

bool TextInputDialog::Delete() {
    const bool changed = field_.Delete();
    Refresh();
    return changed;
}

void TextInputDialog::MoveCaret(int codes) {
    field_.MoveCaret(codes);
    Refresh();
}

void TextInputDialog::CaretToStart() {
    field_.CaretToStart();
    Refresh();
}

void TextInputDialog::CaretToEnd() {
    field_.CaretToEnd();
    Refresh();
}

bool TextInputDialog::Confirm() {
    // Text that is empty still counts as an answer: the callback gets an empty string, not null.
    if (answered_ || field_.Composing()) return false;
    // A named copy, so the pointer passed on stays valid for the whole callback.
    const std::string text = field_.Text();
    Finish(text.c_str());
    return true;
}

void TextInputDialog::Cancel() {
    if (!answered_) Finish(nullptr);
}

void TextInputDialog::Finish(const char* text) {
    // Set before the callback runs, so a Confirm or Cancel made from inside it does nothing.
    answered_ = true;
    SetVisible(false);
    // The answer may come from a button's click: whoever removes the dialog defers it.
    Answer answer = std::move(answer_);
    // The callable runs from a local and no member is used after it. `text` is good only during
    // the call, so a receiver that keeps it must copy it.
    if (answer) answer(text);
}

void TextInputDialog::Tick() {
    // Counts 0 to 59 and wraps: the caret shows for 0 to 29 and is hidden for 30 to 59.
    blink_ = (blink_ + 1) % (2 * kBlinkFrames);
    area_->SetCaretShown(CaretShown());
}

bool TextInputDialog::CaretShown() const {
    return blink_ < kBlinkFrames;
}

void TextInputDialog::Refresh() {
    // Each edit shows the caret at once, as editors do.
    blink_ = 0;
    area_->Show(field_, CaretShown());
    // Without a limit the counter keeps its empty text.
    if (field_.MaxLength() > 0) {
        counter_->SetText(std::to_string(field_.Length()) + " / " + std::to_string(field_.MaxLength()));
    }
}

RectF TextInputDialog::FieldStageBounds() const {
    return area_->StageBounds();
}

RectF TextInputDialog::OkStageBounds() const {
    return ok_->StageBounds();
}

RectF TextInputDialog::CancelStageBounds() const {
    return cancel_->StageBounds();
}

void TextInputDialog::Draw(Painter& painter, const RectF& bounds) {
    painter.FillRect(bounds, kBackdrop);
    // panel_ is relative to the dialog, so the origin of `bounds` is added.
    const RectF panel{bounds.x + panel_.x, bounds.y + panel_.y, panel_.width, panel_.height};
    // Drawn first and 2 units larger on each side; the panel then covers all but a thin border.
    painter.FillRect({panel.x - 2, panel.y - 2, panel.width + 4, panel.height + 4}, kPanelEdge);
    painter.FillRect(panel, kPanel);
}

}  // namespace host
