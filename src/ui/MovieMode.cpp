/*
 * Runs a scene that offers three framed thumbnails and hands the chosen one's movie to a
 * full-screen viewer. Work flows through the task pool: the loading task gets hooks for the atlas
 * and for Start, which adds a UI task polling Main. A tap or a key ends in Decide, which raises
 * exiting_ to finish that UI task and queues a step that changes the scene or opens the viewer.
 * When the viewer calls ViewerEnded, Start runs again and input resumes. Gestures and keys share
 * focus_ and the press movers.
 */
#include "ui/MovieMode.h"

#include <algorithm>
#include <utility>

#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "ui/MovieModeViewer.h"
#include "ui/OmakeMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/SpriteDraw.h"

namespace rinto {

// Indexed by Item::index, the same number Decide passes to GetMovieInfo, so a change of order here
// must follow the scenario's movie order.
const char* const MovieMode::_thumbnails[kItemCount] = {"thumb0", "thumb1", "thumb2"};

namespace {

constexpr float kPressRate = 0.2f;
constexpr float kPressZoom = 0.04f;

// The right and bottom edges are exclusive, so rectangles that touch never both claim a point.
bool Inside(float x, float y, float left, float top, float width, float height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

}  // namespace

MovieMode::MovieMode() : recognizer_(this) {
    StoryTrace::Frame();
    StoryTrace::Note("scene MovieMode");
    for (int i = 0; i < kItemCount; ++i) {
        Item item;
        item.index = i;
        // The frames start at x 48, 583 and 1118; each is 528 wide, which leaves 7 units between
        // neighbours.
        item.x = 48 + 535 * static_cast<float>(i);
        item.y = 208;
        items_.push_back(std::move(item));
    }
    OmakeMode::First::Hooks hooks;
    hooks.atlasPath = "/moviemode.txa";
    hooks.stopMusicFrames = 60;
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.start = [this] { Start(); };
    pool_.AddTask(std::make_unique<OmakeMode::First>(std::move(hooks)));
}

MovieMode::~MovieMode() = default;

void MovieMode::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

void MovieMode::Start() {
    started_ = true;
    // Decide left this raised; without lowering it the new task's Main would report itself
    // finished on its first call.
    exiting_ = false;
    pool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
}

bool MovieMode::Main(bool& active) {
    // Something ahead of this task has taken the input, so a gesture under way is dropped rather
    // than finished later with stale touches.
    if (!active) {
        recognizer_.Cancel();
        return !exiting_;
    }
    // exiting_ is tested after the recognizer has run, so a tap that has just chosen something is
    // not followed by a key choice in the same frame. Keys also wait until the press flashes are
    // at rest.
    if (!recognizer_.Update() && !exiting_ && !IsMenuMoving()) ReadKeys();
    active = false;
    return !exiting_;
}

void MovieMode::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Decide(-1);
        return;
    }
    int focus = focus_;
    if (Pad::IsKeyPressed(Pad::KEY_LEFT)) focus = std::max(focus_ - 1, 0);
    // Computed from focus_, not from the result of the line above, so right wins when both keys
    // are pressed. At either end the focus stays equal to focus_, and neither a sound nor an early
    // return follows.
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT)) focus = std::min(focus_ + 1, kItemCount - 1);
    if (focus != focus_) {
        PlaySysSound(SYSSE_MOVE, 1);
        focus_ = focus;
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        PlaySysSound(SYSSE_DECIDE, 1);
        Decide(focus_);
    }
}

// Null means there is nothing to animate, and callers rely on it for the idle state. The returned
// pointers stay valid because items_ is filled in the constructor and not resized afterwards.
Mover* MovieMode::PressOf(int area, int item) {
    if (area == kAreaBack) return &backPress_;
    if (area == kAreaList && item >= 0 && item < kItemCount) return &items_[static_cast<size_t>(item)].press;
    return nullptr;
}

void MovieMode::Decide(int item) {
    exiting_ = true;
    if (Mover* press = PressOf(item < 0 ? kAreaBack : kAreaList, item)) {
        // Starting from fully pressed gives the same flash for a key, which had no press before
        // it, as for a tap.
        press->Reset(1);
        press->Start(0, kPressRate, Mover::FLAG_RATE);
    }
    // The choice is carried out in a pool step that runs once, outside the key or gesture handler
    // that made it.
    pool_.AddTask(std::make_unique<UpdateTask>([this, item](float) {
        if (item < 0) {
            ChangeScene(CreateOmakeMode(OmakeMode::TYPE_MOVIE));
            return false;
        }
        const MovieInfo* info = g_script ? g_script->GetMovieInfo(item) : nullptr;
        if (!info || !info->name) {
            host::Log("Movie room : the scenario has no movie %d", item);
            PlaySysSound(SYSSE_ERROR, 1);
            // The UI task has ended through exiting_, so a missing movie has to start a new one or
            // the room would stay deaf to input.
            Start();
            return false;
        }
        auto viewer =
            std::make_unique<Viewer>(this, Script::CreateMoviePath(UTF::ToUTF8(SJIS::ToUTF16(info->name))));
        // Taken before the move empties the unique_ptr. The pool owns the viewer; viewer_ only
        // observes it until ViewerEnded clears it.
        viewer_ = viewer.get();
        pool_.AddTask(std::move(viewer));
        return false;
    }));
}

void MovieMode::ViewerEnded() {
    viewer_ = nullptr;
    Start();
}

bool MovieMode::IsMenuMoving() const {
    return backPress_.IsMoving() ||
           std::any_of(items_.begin(), items_.end(), [](const Item& item) { return item.press.IsMoving(); });
}

int MovieMode::GetTouchMenu(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (Inside(fx, fy, 1744, 28, 112, 112)) return kAreaBack;
    // The whole band counts as the list at any x, so a touch between thumbnails gives kAreaList
    // with no item, and OnBegin turns it down.
    if (fy >= 176 && fy <= 967) return kAreaList;
    return kAreaNone;
}

int MovieMode::GetTouchItem(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    for (const Item& item : items_) {
        // Only the thumbnail answers, not its frame: for item 1 that is x from 721 up to 977 and y
        // from 398 up to 782.
        if (Inside(fx, fy, item.x + kThumbLeft, item.y + kThumbTop, kThumbWidth, kThumbHeight))
            return item.index;
    }
    return -1;
}

// ---- Gestures -------------------------------------------------------------------------------

bool MovieMode::OnBegin(GestureRecognizer*, int x, int y) {
    touchedArea_ = GetTouchMenu(x, y);
    touchedItem_ = touchedArea_ == kAreaList ? GetTouchItem(x, y) : -1;
    return touchedArea_ == kAreaBack || touchedItem_ >= 0;
}

void MovieMode::OnEnd(GestureRecognizer*) {
    // This idle value equals kAreaList, so handlers must also check touchedItem_ before they treat
    // the area as a touched movie.
    touchedArea_ = -1;
    touchedItem_ = -1;
}

void MovieMode::OnShowPress(GestureRecognizer*, int, int) {
    if (Mover* press = PressOf(touchedArea_, touchedItem_))
        press->Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // The highlight moves while the finger is still down, and it stays there even if the press
    // turns into a drag.
    if (touchedArea_ == kAreaList && touchedItem_ >= 0) focus_ = touchedItem_;
}

void MovieMode::OnTap(GestureRecognizer*, int, int) {
    if (touchedArea_ == kAreaList && touchedItem_ >= 0) {
        PlaySysSound(SYSSE_DECIDE, 1);
        focus_ = touchedItem_;
        Decide(touchedItem_);
    } else if (touchedArea_ == kAreaBack) {
        PlaySysSound(SYSSE_DECIDE, 1);
        Decide(-1);
    }
}

void MovieMode::OnLongPress(GestureRecognizer*, int, int) {}

void MovieMode::OnScroll(GestureRecognizer*, int, int, int, int) {
    // The press is released before the fields below are cleared, since PressOf needs them to find
    // the mover.
    if (Mover* press = PressOf(touchedArea_, touchedItem_))
        press->Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    touchedArea_ = -1;
    touchedItem_ = -1;
}

void MovieMode::OnFling(GestureRecognizer*, int, int) {}

void MovieMode::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void MovieMode::Update(float frames) {
    pool_.Prepare();
    pool_.UI(true);
    pool_.Update(frames);
    backPress_.Update(frames);
    for (Item& item : items_) item.press.Update(frames);
}

void MovieMode::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    if (atlas_) {
        const TXA4* atlas = atlas_.get();
        DrawSprite(OmakeSprite(atlas, "bg"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        for (const Item& item : items_) {
            const float press = std::clamp(item.press.GetCurrentPos(), 0.0f, 1.0f);
            // The zoom centre is the middle of the thumbnail: 138 + 256 / 2 = 266 and 190 + 384 /
            // 2 = 382. A full press scales frame and thumbnail together by 1.04.
            SetZoom(Point(item.x + 266, item.y + 382), 1 + kPressZoom * press);
            const float lit = item.index == focus_ ? 0.3f : 0.0f;
            DrawBlendedSprite(OmakeSprite(atlas, "waku"), OmakeSprite(atlas, "waku_flash"),
                              Rect(item.x, item.y, kFrameWidth, kFrameHeight), UVRect{}, 0xFFFFFFFF,
                              std::max(lit, press), Shaders::BLEND_ALPHA);
            DrawSprite(OmakeSprite(atlas, _thumbnails[item.index]),
                       Rect(item.x + kThumbLeft, item.y + kThumbTop, kThumbWidth, kThumbHeight), UVRect{},
                       0xFFFFFFFF, Shaders::BLEND_ALPHA);
        }
        // SetZoom's transform for the last item is still in force here and would scale the room's
        // frame too.
        Shaders::SetWVP(ScreenProjection());
        DrawRoomFrame(atlas, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f));
    }
    pool_.Render();
}

SceneFactory CreateMovieMode() {
    return [] { return static_cast<Scene*>(new MovieMode()); };
}

}  // namespace rinto
