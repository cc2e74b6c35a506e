/*
 * Runs the menu scene from loading to leaving. First loads the atlas, calls Prepare and, when its
 * dissolve is over, Start, which sets the panels sliding on a fresh visit and adds the input task.
 * That task runs Main, where gestures go before keys, and both lead to Decide. Decide sets
 * menuOut_, which ends the task, and adds a one-shot update task that leaves for the title or
 * calls Open. If Open fails, or the word list reports 1, StartInput brings the menu back. Items
 * are stored in type order, so an index into items_ is also a type.
 */
#include "ui/OmakeMode.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "ui/BGMMode.h"
#include "ui/CGMode.h"
#include "ui/MovieMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/ReplayMode.h"
#include "ui/Special.h"
#include "ui/SpriteDraw.h"
#include "ui/Title.h"
#include "ui/WordList.h"

namespace rinto {

// Indexed by type, so the order must follow enum TYPE.
const char* const OmakeMode::_textbl[] = {"gallery", "replay", "music", "movie", "special", "tips"};
const Rect OmakeMode::kBackRect(54, 952, 112, 128);

namespace {

constexpr float kSlideFrames = 20;
constexpr float kSlideDelayFrames = 5;
constexpr float kPressRate = 0.2f;
constexpr float kHighlightRate = 0.1f;
constexpr float kPressZoom = 0.04f;
// Offsets from a panel's left edge. Panels are 264 wide at a pitch of 258 and so overlap by 6; the
// narrower strip from 40 to 250 leaves 48 between neighbours, and a point can hit at most one.
constexpr float kTouchLeft = 40;
constexpr float kTouchRight = 250;
constexpr int kThemeFadeFrames = 30;

bool Inside(const Rect& rect, float x, float y) {
    return x >= rect.origin.x && x < rect.origin.x + rect.size.width && y >= rect.origin.y &&
           y < rect.origin.y + rect.size.height;
}

}  // namespace

OmakeMode::OmakeMode(int item) : recognizer_(this) {
    StoryTrace::Frame();
    StoryTrace::Note("scene OmakeMode");
    // Centred on the screen, type 0 rightmost.
    const float first = 1662 - (1920 - kPanelPitch * kItemCount) / 2;
    for (int i = 0; i < kItemCount; ++i) {
        MenuItem entry;
        entry.type = i;
        // first is 1662 - (1920 - 1548) / 2 = 1476, so type 0 stands at 1476 and type 5 at 1476 -
        // 1290 = 186.
        entry.x = first - kPanelPitch * static_cast<float>(i);
        entry.slide.Reset(kHiddenTop);
        items_.push_back(std::move(entry));
    }
    // Any item out of range, not just -1, counts as a fresh visit and leaves no panel under the
    // cursor.
    if (item >= 0 && item < kItemCount) {
        cursor_ = item;
        freshVisit_ = false;
    }
    First::Hooks hooks;
    hooks.atlasPath = "/omakemode.txa";
    hooks.withMask = !freshVisit_;
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.prepare = [this] { Prepare(); };
    hooks.start = [this] { Start(); };
    pool_.AddTask(std::make_unique<First>(std::move(hooks)));
}

// Defined here because the header only forward-declares TXA4, and destroying atlas_ needs the
// complete type.
OmakeMode::~OmakeMode() = default;

void OmakeMode::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

void OmakeMode::Prepare() {
    if (freshVisit_) return;
    // First calls this before its dissolve advances, so on a return the panels are already in
    // place as the scene appears.
    for (MenuItem& item : items_) item.slide.Reset(kShownTop);
    if (cursor_ >= 0) items_[static_cast<size_t>(cursor_)].highlight.Reset(1);
}

void OmakeMode::Start() {
    started_ = true;
    if (freshVisit_) {
        for (size_t i = 0; i < items_.size(); ++i) {
            Mover& slide = items_[i].slide;
            // The first move holds the panel below the screen, and the second follows it. Panel 3
            // waits 15 frames and arrives after 35.
            slide.Start(kHiddenTop, kSlideDelayFrames * static_cast<float>(i), 0);
            slide.Start(kShownTop, kSlideFrames, 2);
        }
    }
    if (g_bgmPlayer) g_bgmPlayer->Play(0, 0, 1, kThemeFadeFrames);
    StartInput();
}

void OmakeMode::StartInput() {
    // Cleared before the count is checked: an input task that has not ended yet then carries on,
    // and no second one is added to handle the same input twice.
    menuOut_ = false;
    if (mainCount_ > 0) return;
    ++mainCount_;
    pool_.AddTask(std::make_unique<UITask>([this](bool& active) {
        if (Main(active)) return true;
        --mainCount_;
        return false;
    }));
}

bool OmakeMode::IsMenuMoving() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const MenuItem& item) { return item.slide.IsMoving(); });
}

bool OmakeMode::Main(bool& active) {
    if (!active) {
        // Another task has claimed the input, so a gesture in progress is dropped rather than
        // finished later as a tap.
        recognizer_.Cancel();
        return !menuOut_;
    }
    // A tap handled in Update may already have set menuOut_; testing it afterwards keeps a key
    // from deciding a second time in the same frame. Keys also wait for the slides to finish,
    // while touches do not.
    if (!recognizer_.Update() && !menuOut_ && !IsMenuMoving()) ReadKeys();
    active = false;
    return !menuOut_;
}

void OmakeMode::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Decide(-1);
        return;
    }
    // The panels run right to left in type order.
    int next = cursor_;
    // With no cursor yet, either arrow picks panel 0. At an end the clamp leaves next unchanged,
    // so there is no sound and Enter is still read.
    if (Pad::IsKeyPressed(Pad::KEY_LEFT)) next = cursor_ < 0 ? 0 : std::min(cursor_ + 1, kItemCount - 1);
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT)) next = cursor_ < 0 ? 0 : std::max(cursor_ - 1, 0);
    if (next != cursor_) {
        PlaySysSound(SYSSE_MOVE, 1);
        SetCursor(next);
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE) && cursor_ >= 0) {
        PlaySysSound(SYSSE_DECIDE, 1);
        Decide(cursor_);
    }
}

void OmakeMode::SetCursor(int index) {
    if (index == cursor_ || index < 0 || index >= kItemCount) return;
    if (cursor_ >= 0) {
        Mover& old = items_[static_cast<size_t>(cursor_)].highlight;
        // The running fade is dropped first, so that a quick change of cursor does not leave moves
        // waiting in line.
        old.Abort();
        old.Start(0, kHighlightRate, Mover::FLAG_RATE);
    }
    Mover& highlight = items_[static_cast<size_t>(index)].highlight;
    highlight.Abort();
    highlight.Start(1, kHighlightRate, Mover::FLAG_RATE);
    cursor_ = index;
}

Mover* OmakeMode::PressOf(int pressed) {
    if (pressed == kBackButton) return &backPress_;
    if (pressed >= 0 && pressed < kItemCount) return &items_[static_cast<size_t>(pressed)].press;
    return nullptr;
}

void OmakeMode::Decide(int index) {
    // Ends the input task and makes OnCancel leave the press fade below alone.
    menuOut_ = true;
    pressed_ = -1;
    if (index >= 0) SetCursor(index);
    if (Mover* press = PressOf(index < 0 ? kBackButton : index)) {
        press->Reset(1);
        press->Start(0, kPressRate, Mover::FLAG_RATE);
    }
    // The choice is carried out from the pool's update, not inside the gesture or key handler that
    // made it. Returning false makes the task run once.
    pool_.AddTask(std::make_unique<UpdateTask>([this, index](float) {
        if (index < 0) {
            ChangeScene(CreateTitle(Title::ITEM_EXTRAS));
        } else if (!Open(items_[static_cast<size_t>(index)].type)) {
            PlaySysSound(SYSSE_ERROR, 1);
            StartInput();
        }
        return false;
    }));
}

bool OmakeMode::Open(int type) {
    switch (type) {
        case TYPE_GALLERY:
            ChangeScene(CreateCGMode());
            return true;
        case TYPE_MUSIC:
            ChangeScene(CreateBGMMode());
            return true;
        case TYPE_MOVIE:
            ChangeScene(CreateMovieMode());
            return true;
        case TYPE_REPLAY:
            ChangeScene(CreateReplayMode(-1));
            return true;
        case TYPE_SPECIAL:
            ChangeScene(CreateSpecial(-1));
            return true;
        case TYPE_TIPS: {
            // The menu stays out while the list is open. A null task returns false, which Decide
            // answers with the error sound and fresh input.
            std::unique_ptr<Task> words = CreateWordList([this](int result) {
                if (result == 1) StartInput();
            });
            if (!words) return false;
            pool_.AddTask(std::move(words));
            return true;
        }
        default:
            return false;
    }
}

int OmakeMode::GetTouchItem(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (Inside(kBackRect, fx, fy)) return kBackButton;
    for (size_t i = 0; i < items_.size(); ++i) {
        const MenuItem& item = items_[i];
        // The current slide position is used, so a panel can be touched while it is still moving
        // in.
        const float top = item.slide.GetCurrentPos();
        if (fx >= item.x + kTouchLeft && fx < item.x + kTouchRight && fy >= top && fy < top + kPanelHeight)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- Gestures -------------------------------------------------------------------------------

bool OmakeMode::OnBegin(GestureRecognizer*, int x, int y) {
    pressed_ = GetTouchItem(x, y);
    return pressed_ >= 0;
}

void OmakeMode::OnEnd(GestureRecognizer*) {
    pressed_ = -1;
}

void OmakeMode::OnShowPress(GestureRecognizer*, int, int) {
    if (Mover* press = PressOf(pressed_))
        press->Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // The back button's value of 100 is a valid press but not a panel, so it leaves the cursor
    // where it was.
    if (pressed_ >= 0 && pressed_ < kItemCount) SetCursor(pressed_);
}

void OmakeMode::OnTap(GestureRecognizer*, int, int) {
    if (pressed_ < 0) return;
    PlaySysSound(SYSSE_DECIDE, 1);
    Decide(pressed_ == kBackButton ? -1 : pressed_);
}

void OmakeMode::OnLongPress(GestureRecognizer*, int, int) {}

void OmakeMode::OnScroll(GestureRecognizer*, int, int, int, int) {
    if (Mover* press = PressOf(pressed_))
        press->Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // Forgetting the item makes a later tap or scroll call in this gesture do nothing.
    pressed_ = -1;
}

void OmakeMode::OnFling(GestureRecognizer*, int, int) {}

void OmakeMode::OnCancel(GestureRecognizer*) {
    if (menuOut_) return;
    if (Mover* press = PressOf(pressed_))
        press->Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

// ---- Frame ----------------------------------------------------------------------------------

void OmakeMode::Update(float frames) {
    pool_.Prepare();
    // Input runs before the movers, so it tests the panel positions drawn in the last frame.
    pool_.UI(true);
    pool_.Update(frames);
    backPress_.Update(frames);
    for (MenuItem& item : items_) {
        item.slide.Update(frames);
        item.press.Update(frames);
        item.highlight.Update(frames);
    }
}

void OmakeMode::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    if (atlas_) {
        const TXA4* atlas = atlas_.get();
        DrawSprite(OmakeSprite(atlas, "bg"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        char flash[32];
        for (const MenuItem& item : items_) {
            const float top = item.slide.GetCurrentPos();
            if (top >= 1080) continue;
            const float press = std::clamp(item.press.GetCurrentPos(), 0.0f, 1.0f);
            // The cursor alone lights a panel halfway and a press fully. With highlight 1, a press
            // of 0.3 still gives 0.5, and one of 0.8 gives 0.8.
            const float lit = std::max(press, 0.5f * std::clamp(item.highlight.GetCurrentPos(), 0.0f, 1.0f));
            const char* name = _textbl[item.type];
            std::snprintf(flash, sizeof flash, "%s_flash", name);
            SetZoom(Point(item.x + kPanelWidth / 2, top + kPanelHeight / 2), 1 + kPressZoom * press);
            DrawBlendedSprite(OmakeSprite(atlas, name), OmakeSprite(atlas, flash),
                              Rect(item.x, top, kPanelWidth, kPanelHeight), UVRect{}, 0xFFFFFFFF, lit,
                              Shaders::BLEND_ALPHA);
        }
        // SetZoom leaves the last panel's matrix set, which would otherwise zoom the back button
        // and the tasks' drawing too.
        Shaders::SetWVP(ScreenProjection());
        DrawBlendedSprite(OmakeSprite(atlas, "back"), OmakeSprite(atlas, "back_flash"), kBackRect, UVRect{},
                          0xFFFFFFFF, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f),
                          Shaders::BLEND_ALPHA);
    }
    // Drawn last and even without an atlas, so the dissolve and the word list lie over the menu.
    pool_.Render();
}

SceneFactory CreateOmakeMode(int item) {
    // The scene is built when the factory is called, and only then does First clone the frame it
    // dissolves from.
    return [item]() -> Scene* { return new OmakeMode(item); };
}

}  // namespace rinto
