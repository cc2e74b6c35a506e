/*
 * Runs the message box as a state machine that Update advances: opening, open, a delay after the
 * answer, closing, finished. The constructor measures the texts, lets CalcLayout place the buttons
 * and sizes the window texture from the result. UI offers input to the gesture recognizer first
 * and to the keys second; either can end in Choose, while a met closeCondition goes from Prepare
 * straight to Close. Render blends the window texture over the backdrop with the current slide and
 * fade.
 */
#include "ui/AlertDialog.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "app/Pad.h"
#include "base/Color.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "sound/SystemSound.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

constexpr uint32_t kMessageColor = 0xFFF4DDB4;
constexpr uint32_t kLabelColor = 0xFFD4818A;
constexpr uint32_t kLabelHighlightColor = 0xFF732424;
// The ring around the button the keys would choose.
constexpr uint32_t kFocusColor = 0xFFFFD27A;
constexpr float kSlidePixels = 30;
// This and kPullBack are the shares kept per frame. Both are raised to the number of frames
// passed, so 2 frames keep 0.81 of the velocity and 0.64 of the overshoot.
constexpr float kVelocityDecay = 0.9f;
constexpr float kPullBack = 0.8f;

// The sprites' corners: "dialog_frame" is 256 x 256 with 96-pixel corners, "dialog_button" 96 x
// 64 with 24-pixel corners; both are drawn at the display's scale.
constexpr float kFrameCorner = 96;
constexpr float kFrameSprite = 256;
constexpr float kButtonCorner = 24;
constexpr float kButtonSpriteWidth = 96;
constexpr float kButtonSpriteHeight = 64;

Size DisplaySize() {
    if (g_frameTex)
        return Size(static_cast<float>(g_frameTex->GetWidth()), static_cast<float>(g_frameTex->GetHeight()));
    // Without a frame texture the dialog works at a scale of 960 / 1920 = 0.5.
    return Size(960, 540);
}

Color Lerp(uint32_t from, uint32_t to, float t) {
    const Color a = Color::FromARGB(from);
    const Color b = Color::FromARGB(to);
    return a.Lerp(b, Color(t, t, t, t));
}

bool Contains(const Rect& r, float x, float y) {
    // The right and bottom edges are excluded, so buttons that touch never both claim a point.
    return x >= r.origin.x && x < r.origin.x + r.size.width && y >= r.origin.y &&
           y < r.origin.y + r.size.height;
}

}  // namespace

// Gives all buttons the size the largest label needs, then tries a single row within three
// quarters of the content width and falls back to a column. At scale 0.5, a 400-pixel message and
// two 60-pixel labels give width 516, share 387, buttons 100 wide and a gap of 15; the row is 215
// wide and the buttons start at x 150 and 265.
AlertDialog::Layout AlertDialog::CalcLayout(float scale, const Size& message,
                                            const std::vector<Size>& labels) {
    const auto px = [scale](float units) { return std::floor(units * scale); };
    Layout layout;
    const float messageWidth = std::floor(message.width);
    const float messageHeight = std::floor(message.height);
    float width = std::max(messageWidth, px(1032));
    float bottom = messageHeight;
    const int count = static_cast<int>(labels.size());
    if (count > 0) {
        float buttonWidth = px(200);
        float buttonHeight = px(86);
        for (const Size& label : labels) {
            buttonWidth = std::max(buttonWidth, std::floor(label.width) + px(72));
            buttonHeight = std::max(buttonHeight, std::floor(label.height) + px(30));
        }
        const float share = std::floor(width * 0.75f);
        if (buttonWidth * static_cast<float>(count) <= share) {
            // The gap shrinks to keep the row within share: three buttons of 125 in 387 leave 12,
            // so 6 between neighbours. A single button takes 0, which also avoids dividing by
            // count - 1.
            const float gap =
                count > 1 ? std::min(px(30), std::floor((share - buttonWidth * static_cast<float>(count)) /
                                                        static_cast<float>(count - 1)))
                          : 0.0f;
            const float rowWidth =
                buttonWidth * static_cast<float>(count) + gap * static_cast<float>(count - 1);
            // Short messages leave the row at a fixed height. At scale 0.5 it stays at 65 until
            // the message is more than 59 pixels high.
            const float top = std::max(px(130), messageHeight + px(12));
            float x = std::floor((width - rowWidth) / 2);
            for (int i = 0; i < count; ++i) {
                layout.buttons.emplace_back(x, top, buttonWidth, buttonHeight);
                x += buttonWidth + gap;
            }
            bottom = top + buttonHeight;
        } else {
            layout.column = true;
            // A button too wide for share widens the column and, if need be, the window: with
            // width 516 and a 600-pixel button, width becomes 600 and x 0.
            const float columnWidth = std::max(buttonWidth, share);
            width = std::max(width, columnWidth);
            const float x = std::floor((width - columnWidth) / 2);
            float y = messageHeight + px(12);
            for (int i = 0; i < count; ++i) {
                layout.buttons.emplace_back(x, y, columnWidth, buttonHeight);
                // Taken before the spacing is added, so the last button leaves no gap below it.
                bottom = y + buttonHeight;
                y += buttonHeight + px(3);
            }
        }
    }
    // The minimum keeps a window with a short text or no buttons from collapsing. Across, 188 is
    // twice the 94 of the content origin, which centres the content; down, 184 leaves 56 units
    // under it after the 128 above.
    const float contentHeight = std::max(px(216), bottom);
    layout.window = Size(width + px(188), contentHeight + px(184));
    layout.contentOrigin = Point(px(94), px(128));
    return layout;
}

AlertDialog::AlertDialog(const AlertDialogParam& param) : param_(param), recognizer_(this) {
    // Read once. The scale, the layout and the window texture all derive from it, so a later
    // change of the frame's size isn't followed by an open dialog.
    display_ = DisplaySize();
    scale_ = display_.width / 1920.0f;
    const auto px = [this](float units) { return std::floor(units * scale_); };
    const Font* font = g_sysFont.get();

    Text::Attribute attribute;
    // The same 1032 units as the minimum content width in CalcLayout; change both together.
    attribute.width = px(1032);
    attribute.fontSize = px(50);
    attribute.lineSpacing = px(3);
    attribute.wordWrap = 1;
    attribute.spaceAbove = px(6);
    attribute.spaceBelow = px(6);
    message_.SetText(font, param_.message.c_str(), attribute);
    message_.SetTextColor(Color::FromARGB(kMessageColor));

    Text::Attribute labelAttribute;
    labelAttribute.width = display_.width;
    labelAttribute.fontSize = px(54);
    std::vector<Size> labelSizes;
    for (const std::string& label : param_.GetButtonLabels()) {
        auto button = std::make_unique<Button>();
        button->label.SetText(font, label.c_str(), labelAttribute);
        button->label.SetAnchorPoint(Point(0.5f, 0.5f));
        labelSizes.push_back(button->label.GetContentSize());
        buttons_.push_back(std::move(button));
    }
    layout_ = CalcLayout(scale_, message_.GetContentSize(), labelSizes);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Rect& r = layout_.buttons[i];
        // Layout rectangles are relative to the content origin, while labels are placed in window
        // pixels. With the anchor at 0.5, 0.5 this point is the label's centre.
        buttons_[i]->label.SetLocation(Point(layout_.contentOrigin.x + r.origin.x + r.size.width / 2,
                                             layout_.contentOrigin.y + r.origin.y + r.size.height / 2));
    }
    message_.SetLocation(layout_.contentOrigin);

    const int count = static_cast<int>(buttons_.size());
    // An out-of-range choice falls back to button 0. A dialog without buttons also holds 0, which
    // is never used as an index because UI turns input away.
    selected_ = param_.selected >= 0 && param_.selected < count ? param_.selected : 0;
    position_ = Point(std::floor((display_.width - layout_.window.width) / 2),
                      std::floor((display_.height - layout_.window.height) / 2) - px(64));
    texture_ = std::make_unique<RenderTexture>(static_cast<unsigned>(layout_.window.width),
                                               static_cast<unsigned>(layout_.window.height));
}

AlertDialog::~AlertDialog() = default;

void AlertDialog::Prepare() {
    // STATE_FINISHED is -1, so the comparison with STATE_OPEN doesn't cover it. The condition is
    // polled from the opening on and can end the dialog before it has fully appeared.
    if (state_ == STATE_FINISHED || state_ > STATE_OPEN || conditionFired_ || !param_.closeCondition) return;
    if (!param_.closeCondition()) return;
    conditionFired_ = true;
    // Both callbacks then report kClosed instead of a button number.
    selected_ = AlertDialogParam::kClosed;
    Close(0);
}

bool AlertDialog::UI(bool active) {
    // Cancelling here keeps a gesture begun while the dialog was open from carrying on once it is
    // inactive or closing. A dialog without buttons takes no input at all, dragging included.
    if (!active || state_ != STATE_OPEN || buttons_.empty() || conditionFired_) {
        recognizer_.Cancel();
        return false;
    }
    if (!recognizer_.Update()) ReadKeys();
    return false;
}

void AlertDialog::ReadKeys() {
    const int count = static_cast<int>(buttons_.size());
    int step = 0;
    // Tested first, so a right, down or Tab press in the same frame overrides it.
    if (Pad::IsKeyPressed(Pad::KEY_LEFT | Pad::KEY_UP)) step = -1;
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT | Pad::KEY_DOWN | Pad::KEY_TAB)) step = 1;
    if (step != 0 && count > 1) {
        // Tab goes round; the arrows stop at the ends.
        const bool wrap = Pad::IsKeyPressed(Pad::KEY_TAB);
        int next = selected_ + step;
        // With 3 buttons, Tab from 2 gives (3 + 3) % 3 = 0. The right arrow gives 3, which the
        // clamp brings back to 2, and no sound plays.
        if (wrap) next = (next + count) % count;
        next = std::clamp(next, 0, count - 1);
        if (next != selected_) {
            selected_ = next;
            PlaySysSound(SYSSE_MOVE, 1);
        }
        // A step key uses up the frame even when the selection can't move, so a decide or cancel
        // press in that frame is dropped.
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        Choose(selected_, SYSSE_DECIDE);
    } else if (param_.cancellable && Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        // The owner gets the last button's number, just as if that button had been pressed.
        Choose(count - 1, SYSSE_CANCEL);
    }
}

// Flashes the button by running its highlight from 0 back to 1 over the same frames that Close
// waits before the window starts to leave.
void AlertDialog::Choose(int button, const char* sound) {
    PlaySysSound(sound, 1);
    Mover& highlight = buttons_[static_cast<size_t>(button)]->highlight;
    highlight.Reset(0);
    highlight.Start(1, kTapDelayFrames, 0);
    selected_ = button;
    // Forgotten so that an OnEnd following the tap doesn't set the highlight to 1 and cut the
    // flash short.
    pressed_ = -1;
    Close(kTapDelayFrames);
}

void AlertDialog::Close(float delayFrames) {
    // The first close wins; later calls change neither the delay nor the state.
    if (state_ >= STATE_CLOSING_DELAY || state_ == STATE_FINISHED) return;
    closeDelay_ = delayFrames;
    state_ = STATE_CLOSING_DELAY;
    recognizer_.Cancel();
}

// Takes at most one state step per call, then advances the movers, so a move started in the switch
// already progresses in the same call. Because the movers run last, their end is noticed by the
// next call.
void AlertDialog::Update(float frames) {
    switch (state_) {
        case STATE_OPENING:
            slide_.Start(0, kMoveFrames, 2);
            alpha_.Start(1, kMoveFrames, 0);
            state_ = STATE_OPENING_WAIT;
            break;
        case STATE_OPENING_WAIT:
            if (!slide_.IsMoving() && !alpha_.IsMoving()) state_ = STATE_OPEN;
            break;
        case STATE_CLOSING_DELAY:
            closeDelay_ -= frames;
            if (closeDelay_ > 0) break;
            // A close condition can fire while the opening moves still run, so they are dropped
            // before the closing ones start.
            slide_.Abort();
            alpha_.Abort();
            slide_.Start(1, kMoveFrames, 1);
            alpha_.Start(0, kMoveFrames, 0);
            goneWait_ = kGoneFrames;
            state_ = STATE_CLOSING;
            // The state is set first, so an owner that asks GetState here sees STATE_CLOSING.
            // Members are used after the callback returns, so it must not destroy the dialog.
            if (param_.callback) param_.callback(0, selected_);
            break;
        case STATE_CLOSING:
            goneWait_ -= frames;
            // Both the wait and the moves must be over. With 5 frames of wait against 10 of
            // movement, the moves normally decide.
            if (goneWait_ > 0 || slide_.IsMoving() || alpha_.IsMoving()) break;
            state_ = STATE_FINISHED;
            if (param_.callback) param_.callback(1, selected_);
            break;
        default:
            break;
    }
    slide_.Update(frames);
    alpha_.Update(frames);
    for (auto& button : buttons_) button->highlight.Update(frames);

    // velocity_ is in display pixels per frame.
    position_.x += velocity_.x * frames;
    position_.y += velocity_.y * frames;
    const float decay = std::pow(kVelocityDecay, frames);
    velocity_.x *= decay;
    velocity_.y *= decay;
    // During a drag the window may be held partly outside the display; the pull starts once
    // dragging_ is cleared.
    if (!dragging_) PullBack(frames);
}

void AlertDialog::PullBack(float frames) {
    const float keep = std::pow(kPullBack, frames);
    // Shrinks only the part that lies outside the allowed range. With room 960 and size 610 the
    // range is 0 to 350, so in one frame -50 becomes -40 and 400 becomes 390.
    const auto pull = [keep](float value, float size, float room) {
        float low = 0;
        float high = room - size;
        // A window larger than the display settles centred.
        if (high < low) low = high = std::floor(high / 2);
        if (value < low) return low + (value - low) * keep;
        if (value > high) return high + (value - high) * keep;
        return value;
    };
    position_.x = pull(position_.x, layout_.window.width, display_.width);
    position_.y = pull(position_.y, layout_.window.height, display_.height);
}

// Takes display pixels and returns -1 when no button is hit. The slide offset is left out because
// gestures are fed only in STATE_OPEN, when slide_ has come to rest at 0.
int AlertDialog::FindButton(float x, float y) const {
    const float cx = x - position_.x - layout_.contentOrigin.x;
    const float cy = y - position_.y - layout_.contentOrigin.y;
    for (size_t i = 0; i < layout_.buttons.size(); ++i) {
        if (Contains(layout_.buttons[i], cx, cy)) return static_cast<int>(i);
    }
    return -1;
}

bool AlertDialog::OnBegin(GestureRecognizer*, int x, int y) {
    // Gesture coordinates count 1920 units across the display; at scale 0.5 a touch at 800 lands
    // on pixel 400.
    const float px = static_cast<float>(x) * scale_;
    const float py = static_cast<float>(y) * scale_;
    pressed_ = FindButton(px, py);
    dragging_ = false;
    if (pressed_ < 0) {
        // A press on a button never drags. Elsewhere the window can be grabbed except in its top
        // 64 units.
        const Rect body(position_.x, position_.y + std::floor(64 * scale_), layout_.window.width,
                        layout_.window.height - std::floor(64 * scale_));
        dragging_ = Contains(body, px, py);
    }
    // A new touch stops a window still gliding from a fling.
    velocity_ = Point(0, 0);
    return true;
}

void AlertDialog::OnEnd(GestureRecognizer*) {
    // A press that ended without a tap lets its button go.
    if (pressed_ >= 0) buttons_[static_cast<size_t>(pressed_)]->highlight.Reset(1);
    pressed_ = -1;
    dragging_ = false;
}

void AlertDialog::OnShowPress(GestureRecognizer*, int x, int y) {
    // The highlight appears only if the finger is still on the button where the press began.
    if (pressed_ < 0 ||
        FindButton(static_cast<float>(x) * scale_, static_cast<float>(y) * scale_) != pressed_)
        return;
    buttons_[static_cast<size_t>(pressed_)]->highlight.Reset(0);
    // The selection stays here even if the press ends without a tap.
    selected_ = pressed_;
}

void AlertDialog::OnTap(GestureRecognizer*, int x, int y) {
    // Sliding onto another button before letting go chooses neither.
    if (pressed_ < 0 ||
        FindButton(static_cast<float>(x) * scale_, static_cast<float>(y) * scale_) != pressed_)
        return;
    Choose(pressed_, SYSSE_DECIDE);
}

void AlertDialog::OnLongPress(GestureRecognizer*, int, int) {}

void AlertDialog::OnScroll(GestureRecognizer*, int x0, int y0, int x1, int y1) {
    // Scrolling gives up the press for good. Since a press on a button left dragging_ false, such
    // a gesture doesn't move the window either.
    if (pressed_ >= 0) {
        buttons_[static_cast<size_t>(pressed_)]->highlight.Reset(1);
        pressed_ = -1;
    }
    if (!dragging_) return;
    position_.x += static_cast<float>(x1 - x0) * scale_;
    position_.y += static_cast<float>(y1 - y0) * scale_;
}

void AlertDialog::OnFling(GestureRecognizer*, int vx, int vy) {
    // OnEnd clears dragging_, so a fling counts only if it is reported before the end of the
    // gesture.
    if (dragging_) velocity_ = Point(static_cast<float>(vx) * scale_, static_cast<float>(vy) * scale_);
}

void AlertDialog::OnCancel(GestureRecognizer*) {}

void AlertDialog::RenderContents() {
    // Render calls this in the middle of a frame, so the caller's framebuffer and viewport are
    // saved here and put back at the end; otherwise the backdrop and window would be drawn into
    // the window's own texture.
    GLint framebuffer = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    FrameBuffer target;
    glBindFramebuffer(GL_FRAMEBUFFER, target.GetName());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_->GetTexture(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    const Size size = layout_.window;
    glViewport(0, 0, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height));
    DisableDepthStencil();
    // Cleared to transparent, so whatever the frame sprite doesn't cover lets the screen show
    // through.
    ClearSurface(1, 0x00000000, 1.0f, 0);
    // Texts set a WVP of their own; the plates go back to the window's.
    const Matrix projection = Matrix::OrthoOffCenter(0, size.width, size.height, 0, -1, 1);
    Shaders::SetWVP(projection);

    if (g_sysTex) {
        const float frameCorner = std::floor(kFrameCorner * scale_);
        // The corner's share of the sprite is fixed at 96 / 256 = 0.375, while its drawn size
        // follows the scale: 48 pixels at 0.5.
        const float frameShare = kFrameCorner / kFrameSprite;
        DrawNinePatch(g_sysTex->GetTextureByName("dialog_frame"), Rect(0, 0, size.width, size.height),
                      NinePatch{frameCorner, frameCorner, frameCorner, frameCorner, frameShare, frameShare,
                                frameShare, frameShare},
                      0xFFFFFFFF, Shaders::BLEND_ALPHA);
    }
    message_.Render(size);

    const unsigned plate = g_sysTex ? g_sysTex->GetTextureByName("dialog_button") : 0;
    const float corner = std::floor(kButtonCorner * scale_);
    const NinePatch patch{corner,
                          corner,
                          corner,
                          corner,
                          kButtonCorner / kButtonSpriteWidth,
                          kButtonCorner / kButtonSpriteHeight,
                          kButtonCorner / kButtonSpriteWidth,
                          kButtonCorner / kButtonSpriteHeight};
    const Point& origin = layout_.contentOrigin;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Button& button = *buttons_[i];
        const Rect& r = layout_.buttons[i];
        const Rect rect(origin.x + r.origin.x, origin.y + r.origin.y, r.size.width, r.size.height);
        const float highlight = std::clamp(button.highlight.GetCurrentPos(), 0.0f, 1.0f);
        Shaders::SetWVP(projection);
        // Drawn before the plate, which then covers all but the rim: 3 pixels on each side at
        // scale 0.5. A lone button gets no ring, as there is nothing to choose between.
        if (static_cast<int>(i) == selected_ && buttons_.size() > 1) {
            const float ring = std::floor(6 * scale_);
            DrawNinePatch(plate,
                          Rect(rect.origin.x - ring, rect.origin.y - ring, rect.size.width + 2 * ring,
                               rect.size.height + 2 * ring),
                          patch, kFocusColor, Shaders::BLEND_ALPHA);
        }
        DrawNinePatch(plate, rect, patch, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        if (highlight < 1) DrawNinePatch(plate, rect, patch, AlphaColor(1 - highlight), Shaders::BLEND_ALPHA);
        // The highlight rests at 1, so an idle label shows kLabelHighlightColor; kLabelColor is
        // the colour at the moment of a press.
        button.label.SetTextColor(Lerp(kLabelColor, kLabelHighlightColor, highlight));
        button.label.Render(size);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Compares and records in one go, so a second call without a change in between returns false; call
// it only when a true result will be followed by a redraw.
bool AlertDialog::ContentsChanged() {
    // Without buttons the two sizes are both 0, and it is the initial -3 against a starting
    // selection of 0 that brings about the first draw.
    bool changed = drawnSelected_ != selected_ || drawnHighlights_.size() != buttons_.size();
    drawnHighlights_.resize(buttons_.size(), -1.0f);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const float highlight = buttons_[i]->highlight.GetCurrentPos();
        // No early exit, because each highlight must still be recorded below.
        changed = changed || drawnHighlights_[i] != highlight;
        drawnHighlights_[i] = highlight;
    }
    drawnSelected_ = selected_;
    return changed;
}

void AlertDialog::Render() {
    // The window's texture is drawn again only when a button changed.
    if (ContentsChanged()) RenderContents();
    DisableDepthStencil();
    Shaders::SetWVP(Matrix::OrthoOffCenter(0, display_.width, display_.height, 0, -1, 1));
    Primitive backdrop;
    backdrop.SetXYXY(0, 0, display_.width, display_.height);
    // alpha_ isn't applied here: the backdrop has its full colour from the first frame to the
    // last, and only the window fades.
    backdrop.SetColor(Color::ToARGB(param_.backdrop));
    backdrop.DrawTile(Shaders::BLEND_ALPHA);

    // The window texture holds premultiplied colour.
    const float alpha = std::clamp(alpha_.GetCurrentPos(), 0.0f, 1.0f);
    const uint32_t a = static_cast<uint32_t>(std::lround(alpha * 255.0f));
    // slide_ runs from 1 to 0 on opening, so the window rises from 30 display pixels below its
    // place and sinks back on closing.
    const float y = position_.y + slide_.GetCurrentPos() * kSlidePixels;
    // Fading premultiplied colour means scaling all four channels alike: alpha 0.5 rounds to 128
    // and gives 0x80808080.
    DrawSprite(texture_->GetTexture(), Rect(position_.x, y, layout_.window.width, layout_.window.height),
               UVRect{}, a << 24 | a << 16 | a << 8 | a, Shaders::BLEND_PM_ALPHA);
}

std::unique_ptr<Task> CreateAlertDialog(const AlertDialogParam& param) {
    if (param.GetButtonCount() > 0 || param.closeCondition) return std::make_unique<AlertDialog>(param);
    host::Log("AlertDialog : no button and no close condition; it gets the confirm button");
    // The caller's param is const, so the button goes into a copy.
    AlertDialogParam confirmed = param;
    confirmed.SetConfirmButton();
    return std::make_unique<AlertDialog>(confirmed);
}

}  // namespace rinto
