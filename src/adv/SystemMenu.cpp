/*
 * Runs the in-story menu as a small state machine. Update waits for the atlas and then slides the
 * items in; UI takes input only while the menu is open and at rest. A choice is queued as a task
 * that opens a sub-menu or the leave question while the items slide out, and the callback given to
 * that task may slide them in again. Cancelling also slides them out but advances the state, so
 * that Update finishes the menu once nothing moves.
 */
#include "adv/SystemMenu.h"

#include <algorithm>
#include <utility>

#include "adv/Context.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "ui/AlertDialog.h"
#include "ui/ConfigMenu.h"
#include "ui/SaveMenu.h"
#include "ui/SpriteDraw.h"
#include "ui/WordList.h"

namespace rinto {
namespace {

constexpr const char* kAtlasPath = "/sysmenu.txa";
constexpr float kPressRate = 0.2f;
// Selectors below this are the main story, which alone can save and load.
constexpr int kMainStoryEnd = 10;
// Selectors 10 to 99 get the special stories' leave question, those from 100 up the replays'.
constexpr int kReplayFirst = 100;
// The leave question's answers (AlertDialogParam::SetYesNoButton).
constexpr int kYes = 0;
// System voices of choosing save, load, configuration and leave.
constexpr int kSaveVoice = 6;
constexpr int kLoadVoice = 7;
constexpr int kConfigVoice = 8;
constexpr int kLeaveVoice = 9;

}  // namespace

ADV::SystemMenu::SystemMenu(ADV* scene) : scene_(scene), recognizer_(this) {
    scene_->MenuIn();
    const bool mainStory = GetSelector() < kMainStoryEnd;
    // The types are consecutive, so the main story gets five items (0 to 4) and the others three
    // (2 to 4). An item's index therefore differs from its type in the short list; Act and the
    // label lookup in Render go by type.
    for (int type = mainStory ? TYPE_SAVE : TYPE_CONFIG; type <= TYPE_LEAVE; ++type) {
        Item item;
        item.type = type;
        items_.push_back(item);
    }
    // Open logs a path no archive holds.
    atlasFile_.Open(kAtlasPath);
}

ADV::SystemMenu::~SystemMenu() = default;

int ADV::SystemMenu::GetSelector() const {
    const Context* context = scene_->GetContext();
    // No context counts as selector 0, and so as the main story.
    return context ? context->GetGameData().selector : 0;
}

const char* ADV::SystemMenu::LeaveQuestion(int selector) {
    if (selector < kMainStoryEnd) return "ゲームを終了して、タイトル画面に戻ります。@rよろしいですか？";
    if (selector < kReplayFirst) return "スペシャルの選択画面に戻ります。@rよろしいですか？";
    return "思ヒ出の選択画面に戻ります。@rよろしいですか？";
}

void ADV::SystemMenu::In() {
    Slide(1, 2);
    timing0_.Start(0, kSlideFrames, Mover::FLAG_INTERRUPT | 2);
    timing1_.Start(1, kSlideFrames, Mover::FLAG_INTERRUPT);
    recognizer_.Cancel();
}

void ADV::SystemMenu::Out() {
    Slide(0, 1);
    timing0_.Start(1, kSlideFrames, Mover::FLAG_INTERRUPT | 1);
    timing1_.Start(0, kSlideFrames, Mover::FLAG_INTERRUPT);
}

void ADV::SystemMenu::Slide(float target, unsigned filter) {
    for (size_t i = 0; i < items_.size(); ++i) {
        Mover& slide = items_[i].slide;
        // Each item waits where it is for its turn.
        slide.Abort();
        // A relative move of 0 serves as the pause: item 3 rests for 12 frames and then slides for
        // 5. With five items the last one arrives after 16 + 5 = 21 frames.
        slide.Start(0, kStaggerFrames * static_cast<float>(i), Mover::FLAG_RELATIVE);
        slide.Start(target, kSlideFrames, filter);
    }
}

void ADV::SystemMenu::Cancel() {
    PlaySysSound(SYSSE_CANCEL, 1);
    Out();
    scene_->MenuOut();
    // Relies on the menu being open: STATE_OPEN becomes STATE_CLOSING, which Update turns into
    // STATE_FINISHED after the slide. From STATE_LOADING the same step would give STATE_OPEN
    // without an atlas.
    ++state_;
}

bool ADV::SystemMenu::IsMoving() const {
    if (timing0_.IsMoving() || timing1_.IsMoving()) return true;
    return std::any_of(items_.begin(), items_.end(), [](const Item& item) { return item.slide.IsMoving(); });
}

// Touches move the cursor as well, but until a key has been used every focus is sent to 0, so the
// cursor stays undrawn. An index outside the list changes nothing.
void ADV::SystemMenu::SetCursor(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    cursor_ = index;
    for (size_t i = 0; i < items_.size(); ++i) {
        const bool on = keysUsed_ && static_cast<int>(i) == cursor_;
        Mover& focus = items_[i].focus;
        focus.Abort();
        focus.Start(on ? 1.0f : 0.0f, kPressRate, Mover::FLAG_RATE);
    }
}

int ADV::SystemMenu::GetTouchItem(int x, int y) const {
    // The test against kTop must come before the division, because the cast truncates towards
    // zero: y = 0 would give -0.53 and so item 0. Below it, y = 207 is item 0 and y = 208 is item
    // 1; with five items y = 752 gives 5, which is past the end.
    if (x < 0 || static_cast<float>(x) >= kItemWidth || static_cast<float>(y) < kTop) return -1;
    const int index = static_cast<int>((static_cast<float>(y) - kTop) / kItemHeight);
    return index < static_cast<int>(items_.size()) ? index : -1;
}

// ---- Frame ----------------------------------------------------------------------------------

void ADV::SystemMenu::Update(float frames) {
    if (state_ == STATE_LOADING) {
        u32 size = 0;
        // Null while the file is still open and has not failed means it is still loading: neither
        // branch runs, and the next update asks again.
        const u8* bytes = atlasFile_.IsOpen() ? atlasFile_.GetBuffer(size) : nullptr;
        if (bytes) {
            atlas_ = std::make_unique<TXA4>(bytes, size);
            atlasFile_.Close();
            In();
            state_ = STATE_OPEN;
        } else if (!atlasFile_.IsOpen() || atlasFile_.GetStatus() == CachedFile::STATUS_FAILED) {
            host::Log("SystemMenu : %s could not be read; the story goes on", kAtlasPath);
            atlasFile_.Close();
            PlaySysSound(SYSSE_ERROR, 1);
            // Pairs with the MenuIn of the constructor, as this path does not go through Cancel.
            // Nothing has slid in, so the closing state is skipped.
            scene_->MenuOut();
            state_ = STATE_FINISHED;
        }
    } else if (state_ == STATE_CLOSING && !IsMoving()) {
        // Tested before the movers advance below, so the menu finishes on the update after they
        // come to rest.
        state_ = STATE_FINISHED;
    }
    for (Item& item : items_) {
        item.slide.Update(frames);
        item.press.Update(frames);
        item.focus.Update(frames);
    }
    timing0_.Update(frames);
    timing1_.Update(frames);
}

bool ADV::SystemMenu::UI(bool active) {
    if (!active || state_ != STATE_OPEN || IsMoving() || leaving_) {
        recognizer_.Cancel();
        return false;
    }
    // Keys are read only when the recognizer's Update returns false, so touch comes first.
    if (!recognizer_.Update()) ReadKeys();
    return false;
}

void ADV::SystemMenu::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        Cancel();
        return;
    }
    int step = 0;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) step = -1;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) step = 1;
    if (step != 0) {
        // Clamped, not wrapped: up on item 0 stays there, and makes no sound if the cursor was
        // already shown.
        const int next = std::clamp(cursor_ + step, 0, static_cast<int>(items_.size()) - 1);
        const bool shown = keysUsed_;
        keysUsed_ = true;
        // The first key shows where the cursor is before moving it.
        if (next != cursor_ || !shown) PlaySysSound(SYSSE_MOVE, 1);
        SetCursor(shown ? next : cursor_);
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        Mover& press = items_[static_cast<size_t>(cursor_)].press;
        press.Reset(1);
        press.Start(0, kPressRate, Mover::FLAG_RATE);
        Decide();
    }
}

// ---- Gestures -------------------------------------------------------------------------------

bool ADV::SystemMenu::OnBegin(GestureRecognizer*, int x, int y) {
    // The item is fixed where the touch begins; the later callbacks use pressed_ and ignore their
    // own coordinates. It is -1 beside the items, where a tap closes the menu.
    pressed_ = GetTouchItem(x, y);
    return true;
}

void ADV::SystemMenu::OnEnd(GestureRecognizer*) {}

void ADV::SystemMenu::OnShowPress(GestureRecognizer*, int, int) {
    if (pressed_ < 0) return;
    Mover& press = items_[static_cast<size_t>(pressed_)].press;
    press.Abort();
    press.Start(1, kPressRate, Mover::FLAG_RATE);
    SetCursor(pressed_);
}

void ADV::SystemMenu::OnTap(GestureRecognizer*, int, int) {
    if (pressed_ < 0) {
        Cancel();
        return;
    }
    Mover& press = items_[static_cast<size_t>(pressed_)].press;
    // Starts the fade from fully pressed, however far OnShowPress had brought it.
    press.Reset(1);
    press.Start(0, kPressRate, Mover::FLAG_RATE);
    SetCursor(pressed_);
    Decide();
}

void ADV::SystemMenu::OnLongPress(GestureRecognizer*, int, int) {}

void ADV::SystemMenu::OnScroll(GestureRecognizer*, int, int, int, int) {
    if (pressed_ < 0) return;
    Mover& press = items_[static_cast<size_t>(pressed_)].press;
    press.Abort();
    press.Start(0, kPressRate, Mover::FLAG_RATE);
    // Forgetting the item makes further scroll calls return at once, so the fade is not restarted
    // by each of them.
    pressed_ = -1;
}

void ADV::SystemMenu::OnFling(GestureRecognizer*, int, int) {}

void ADV::SystemMenu::OnCancel(GestureRecognizer*) {
    // A press the menu lost to a sub-menu or a blocking step lets its item go.
    if (pressed_ < 0) return;
    Mover& press = items_[static_cast<size_t>(pressed_)].press;
    press.Abort();
    press.Start(0, kPressRate, Mover::FLAG_RATE);
    pressed_ = -1;
}

// ---- Actions --------------------------------------------------------------------------------

void ADV::SystemMenu::Decide() {
    const int type = items_[static_cast<size_t>(cursor_)].type;
    // The type is copied now, so the task acts on this choice even if the cursor moves before it
    // runs. The task also holds `this`, so the menu must still exist then.
    scene_->GetTaskPool().AddTask(std::make_unique<UpdateTask>([this, type](float) {
        Act(type);
        return false;
    }));
}

void ADV::SystemMenu::Act(int type) {
    const auto back = [this](int result) {
        // Only a result of 1 brings the items back.
        if (result == 1) In();
    };
    switch (type) {
        case TYPE_SAVE: {
            const Context* context = scene_->GetContext();
            // Without a context the null menu ends in the error sound, and the items stay in
            // place.
            OpenSubMenu(context ? CreateSaveMenu(back, context->GetLiveGameData()) : nullptr, kSaveVoice,
                        nullptr);
            break;
        }
        case TYPE_LOAD:
            OpenSubMenu(CreateLoadMenu(back), kLoadVoice, nullptr);
            break;
        case TYPE_CONFIG:
            OpenSubMenu(CreateConfigMenu(back), kConfigVoice, nullptr);
            break;
        case TYPE_WORDS:
            OpenSubMenu(CreateWordList(back), -1, SYSSE_DECIDE);
            break;
        case TYPE_LEAVE:
            AskLeave();
            break;
        default:
            break;
    }
}

// A negative voice or a null sound is left out: the word list passes -1 and has only the sound. On
// a null menu the return comes before Out, so another item can still be chosen.
void ADV::SystemMenu::OpenSubMenu(std::unique_ptr<Task> menu, int voice, const char* sound) {
    if (!menu) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    if (voice >= 0) PlaySysVoice(voice, 1);
    if (sound) PlaySysSound(sound, 1);
    scene_->GetTaskPool().AddTask(std::move(menu));
    Out();
}

void ADV::SystemMenu::AskLeave() {
    const int selector = GetSelector();
    if (selector < kMainStoryEnd) {
        PlaySysVoice(kLeaveVoice, 1);
    } else {
        PlaySysSound(SYSSE_DECIDE, 1);
    }
    AlertDialogParam param;
    param.message = LeaveQuestion(selector);
    param.SetYesNoButton(1);
    // Only the call after the dialog has gone acts, so the story is saved and left once.
    param.callback = [this](int phase, int button) {
        if (phase != 1) return;
        if (button != kYes) {
            In();
            return;
        }
        // Set before leaving so that UI refuses input from here on; state_ itself stays as it is.
        leaving_ = true;
        // Values the story set wait to be written until a position is counted; leaving counts.
        if (Context* context = scene_->GetContext()) context->FlushSysData();
        scene_->ExitGame();
    };
    scene_->GetTaskPool().AddTask(CreateAlertDialog(param));
    Out();
}

// ---- Drawing --------------------------------------------------------------------------------

void ADV::SystemMenu::Render() {
    // Covers both STATE_LOADING (0) and STATE_FINISHED (-1); a closing menu is still drawn while
    // it slides out.
    if (state_ < STATE_OPEN || !atlas_) return;
    DisableDepthStencil();
    const Matrix projection = ScreenProjection();
    const unsigned labels = atlas_->GetTextureByName("menu");
    const unsigned flash = atlas_->GetTextureByName("menu_flash");
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const float slide = item.slide.GetCurrentPos();
        if (slide <= 0) continue;
        // At slide 0.25 the left edge is at -0.75 * 456 = -342, so 114 units of the item show.
        const Rect rect((slide - 1) * kItemWidth, kTop + kItemHeight * static_cast<float>(i), kItemWidth,
                        kItemHeight);
        const float press = item.press.GetCurrentPos();
        Shaders::SetWVP(Scaling(rect, press, Point(0.5f, 0.5f)).Mul(projection));
        // Each type has a fifth of the picture's height: configuration, type 2, takes v from 0.4
        // to 0.6.
        const float v = static_cast<float>(item.type) * 0.2f;
        // The stronger of the two wins rather than their sum: after the factor below, the cursor
        // alone gives 0.4 and a full press 0.5.
        const float lit = std::max(press, item.focus.GetCurrentPos() * 0.8f);
        DrawBlendedSprite(labels, flash, rect, UVRect{0, v, 1, v + 0.2f}, AlphaColor(slide), lit * 0.5f,
                          Shaders::BLEND_ALPHA);
    }
    // Each item set a matrix of its own, so the plain projection is put back for what is drawn
    // next.
    Shaders::SetWVP(projection);
}

std::unique_ptr<Task> CreateSystemMenu(ADV* scene) {
    return std::make_unique<ADV::SystemMenu>(scene);
}

}  // namespace rinto
