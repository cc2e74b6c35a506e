/*
 * Lists story scenes as thumbnails in tabs, four to a row, and turns keys and touches into a tab
 * change, a scroll or a replay. The constructor fills the tabs from one table and queues the
 * opening task, whose hooks hand over the atlas and later call Start; from there Main reads the
 * input. Keys and gestures meet in ChangeChar, ChangeFocus and Decide, which share current_,
 * focus_ and scroll_. Playing a scene or leaving sets exiting_ and queues a pool task for the
 * rest. Update steps the tasks, the fling and the movers, and Render draws from their positions.
 */
#include "ui/ReplayMode.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "adv/ADV.h"
#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "save/SaveData.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "ui/OmakeMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/ScreenInput.h"
#include "ui/SpriteDraw.h"
#include "ui/StoryStart.h"

namespace rinto {

// Tab, thumbnail, seen value, selector; a few scenes are listed out of selector order.
const ReplayMode::ItemInfo ReplayMode::_itemInfos[kItemCount] = {
    {0, "ka01", 150, 100}, {0, "ka02", 151, 101}, {0, "ka03", 152, 102}, {0, "ka04", 153, 103},
    {0, "ka05", 154, 104}, {0, "ka06", 156, 106}, {0, "ka07", 157, 107}, {0, "ka08", 155, 105},
    {0, "ka09", 158, 108}, {0, "ka10", 159, 109}, {1, "ke01", 160, 110}, {1, "ke02", 161, 111},
    {1, "ke03", 162, 112}, {1, "ke04", 163, 113}, {1, "ke05", 164, 114}, {1, "ke06", 166, 116},
    {1, "ke07", 165, 115}, {1, "ke08", 167, 117}, {1, "ke09", 168, 118}, {2, "ki01", 169, 119},
    {2, "ki02", 170, 120}, {2, "ki03", 171, 121}, {2, "ki04", 172, 122}, {2, "ki05", 173, 123},
    {2, "ki06", 175, 125}, {2, "ki07", 174, 124}, {2, "ki08", 176, 126}, {2, "ki09", 177, 127},
    {3, "ku01", 178, 128}, {3, "ku02", 179, 129}, {3, "ku03", 180, 130}, {3, "ku04", 181, 131},
    {3, "ku05", 182, 132}, {3, "ku06", 183, 133}, {3, "ku07", 185, 135}, {3, "ku08", 184, 134},
    {3, "ku09", 186, 136}, {3, "ku10", 187, 137}, {4, "ko01", 188, 138}, {4, "ko02", 189, 139},
    {4, "ko03", 190, 140}, {4, "ko04", 191, 141}, {4, "ko05", 192, 142}, {4, "ko06", 193, 143},
    {4, "ko07", 194, 144}, {4, "ko08", 195, 146}, {4, "ko09", 196, 145}, {4, "ko10", 197, 147},
    {4, "ko11", 198, 148}, {5, "ma01", 199, 149}, {5, "ma02", 200, 150}, {5, "ma03", 201, 151},
    {5, "ma04", 202, 152}, {5, "ma05", 204, 154}, {5, "ma06", 203, 153}, {5, "ma07", 205, 155},
    {5, "ma08", 206, 156}, {6, "mi01", 207, 157}, {6, "mi02", 208, 158}, {6, "mi03", 209, 159},
    {6, "mi04", 210, 160}, {6, "mi05", 211, 161}, {6, "mi06", 212, 162}, {6, "mi07", 213, 163},
    {6, "mi08", 214, 164}, {6, "mi09", 216, 166}, {6, "mi10", 215, 165}, {6, "mi11", 217, 167},
    {6, "mi12", 218, 168}, {7, "mu01", 219, 169}, {7, "mu02", 220, 170}, {7, "mu03", 221, 171},
    {7, "mu04", 222, 172}, {7, "mu05", 223, 173}, {7, "mu06", 224, 174}, {7, "mu07", 225, 175},
    {7, "mu08", 227, 177}, {7, "mu09", 228, 178}, {7, "mu10", 226, 176}, {7, "mu11", 229, 179},
};

namespace {

constexpr float kPressRate = 0.2f;
constexpr float kFlingDecay = 0.95f;
// A fling slower than this is set to zero, since the decay alone would only creep towards it.
constexpr float kFlingStop = 0.1f;
constexpr float kFocusFrames = 4;
// The focused thumbnail stays a little lit, so that the keys' cursor shows.
constexpr float kFocusLight = 0.25f;
constexpr int kMusic = 6;
constexpr int kMusicFadeFrames = 30;
constexpr float kBarX = 1824;

// The right and bottom edges lie outside, so two rectangles that share an edge never both match a
// point.
bool Inside(int x, int y, float left, float top, float width, float height) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return fx >= left && fx < left + width && fy >= top && fy < top + height;
}

// Jumps to full light before fading, so a press that was never lit still flashes.
void Pulse(Mover& press) {
    press.Reset(1);
    press.Start(0, kPressRate, Mover::FLAG_RATE);
}

// Has no Reset, unlike Pulse: the light moves on from its present value instead of jumping.
void PressTo(Mover& press, float value) {
    press.Start(value, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

}  // namespace

ReplayMode::ReplayMode(int selector) : recognizer_(this) {
    StoryTrace::Frame();
    StoryTrace::Note("scene ReplayMode");
    for (const ItemInfo& info : _itemInfos) {
        Tab& tab = tabs_[info.tab];
        // Without save data every scene counts as unseen, so the list still has its full length
        // and layout.
        const bool seen = g_saveData && g_saveData->system.GetValue(info.seenIndex) != 0;
        ThumbInfo item;
        item.thumbnail = seen ? info.thumbnail : "nodata";
        item.selector = seen ? info.selector : -1;
        // Compares the table's selector, not the item's, so an unseen scene can get the focus too.
        // The size is read before push_back and is therefore the index this scene is about to
        // take. With -1 nothing matches, as the table's selectors start at 100, and the first tab
        // and item stay chosen.
        if (info.selector == selector) {
            current_ = info.tab;
            focus_ = static_cast<int>(tab.items.size());
        }
        tab.items.push_back(std::move(item));
    }
    // Rounds up: 10 scenes give (10 + 3) / 4 = 3 rows, the last one holding two.
    for (Tab& tab : tabs_) tab.rows = (static_cast<int>(tab.items.size()) + kColumns - 1) / kColumns;
    scrollBar_.SetLength(kListHeight, 1);
    scrollBar_.SetLocation(Point(kBarX, kListTop));
    OmakeMode::First::Hooks hooks;
    hooks.atlasPath = "/replaymode.txa";
    // The hooks capture a bare this, which holds because the task that keeps them lives in this
    // scene's own pool_.
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.prepare = [] {
        if (g_bgmPlayer) g_bgmPlayer->Play(kMusic, 0, 1.0f, kMusicFadeFrames);
    };
    hooks.start = [this] { Start(); };
    pool_.AddTask(std::make_unique<OmakeMode::First>(std::move(hooks)));
}

// Defined here, where TXA4 is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
ReplayMode::~ReplayMode() = default;

void ReplayMode::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

// Entries already present keep their thumbnail and selector. Added ones start with an empty name,
// which becomes "nodata", and with selector -1, so Decide refuses them.
void ReplayMode::SetItemCount(int tab, int count) {
    Tab& t = tabs_[tab];
    t.items.resize(static_cast<size_t>(count));
    for (ThumbInfo& item : t.items) {
        if (item.thumbnail.empty()) item.thumbnail = "nodata";
    }
    t.rows = (count + kColumns - 1) / kColumns;
}

// The gap under the last row does not count: 3 rows give 3 * 236 - 20 = 688.
float ReplayMode::GetContentLength() const {
    return static_cast<float>(tabs_[current_].rows) * kPitchY - (kPitchY - kThumbHeight);
}

// Content length minus the window, never below 0. Three rows give 708 - 812, so 0; four rows give
// 944 - 812 = 132. The table's longest tab has 12 scenes, which is three rows, so the lists it
// fills do not scroll.
float ReplayMode::GetScrollMax() const {
    return std::max(
        0.0f, static_cast<float>(tabs_[current_].rows) * kPitchY - (kListHeight + kPitchY - kThumbHeight));
}

float ReplayMode::SaturateY(int y) const {
    return std::clamp(static_cast<float>(y), 0.0f, GetScrollMax());
}

// Moves as little as possible: a row above the window is aligned to its top, one below to its
// bottom, and a row wholly in view leaves the position alone. Item 12 is in row 3 with its top at
// 708; from position 0 its bottom, 924, passes 792, so the result is 708 - 576 = 132.
float ReplayMode::CalcY(int item, int position) const {
    const float top = kPitchY * static_cast<float>(item / kColumns);
    const float pos = static_cast<float>(position);
    if (top < pos) return top;
    if (top + kThumbHeight > pos + kListHeight)
        return std::min(top - (kListHeight - kThumbHeight), GetScrollMax());
    return pos;
}

// Called by the opening task's start hook, so no input task exists before then.
void ReplayMode::Start() {
    started_ = true;
    exiting_ = false;
    pool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
}

bool ReplayMode::Main(bool& active) {
    return RunScreenInput(recognizer_, active, exiting_, [this] { ReadKeys(); });
}

void ReplayMode::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Exit();
        return;
    }
    const int count = static_cast<int>(tabs_[current_].items.size());
    int step = 0;
    // A later test overrides an earlier one, so with left and down pressed together the step is a
    // whole row down.
    if (Pad::IsKeyPressed(Pad::KEY_LEFT)) step = -1;
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT)) step = 1;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) step = -kColumns;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) step = kColumns;
    if (step != 0) {
        const int next = focus_ + step;
        // Only a step of one may cross into another tab. Going left lands on the last scene of the
        // previous tab, going right on the first of the next, where ChangeChar puts the focus. A
        // row step that leaves the list does nothing: with 10 scenes, down from item 7 would be 11
        // and is dropped.
        if (next >= 0 && next < count) {
            PlaySysSound(SYSSE_MOVE, 1);
            ChangeFocus(next);
        } else if (step == -1 && current_ > 0) {
            PlaySysSound(SYSSE_MOVE, 1);
            ChangeChar(current_ - 1);
            ChangeFocus(static_cast<int>(tabs_[current_].items.size()) - 1);
        } else if (step == 1 && current_ < kTabCount - 1) {
            PlaySysSound(SYSSE_MOVE, 1);
            ChangeChar(current_ + 1);
        }
        // A direction key ends the turn even when the focus could not move, so the wheel and the
        // decide key wait for another frame.
        return;
    }
    if (const int wheel = Pad::GetWheelDelta()) {
        // One notch is half a row, 118 pixels, and a positive one scrolls towards the top. The
        // focus stays where it is, even if its row leaves the window.
        scroll_.Reset(
            SaturateY(static_cast<int>(scroll_.GetCurrentPos() - kPitchY / 2 * static_cast<float>(wheel))));
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) Decide();
}

// Scroll, fling and focus belong to the tab being left, so all three start afresh. Choosing the
// current tab again changes nothing and keeps its position.
void ReplayMode::ChangeChar(int tab) {
    if (tab < 0 || tab >= kTabCount || tab == current_) return;
    current_ = tab;
    scroll_.Reset(0);
    velocity_ = 0;
    focus_ = 0;
}

// Sets the focus at once and lets the scroll follow over a few frames. An index outside the list
// is ignored, which also covers the -1 that ReadKeys computes for an empty tab.
void ReplayMode::ChangeFocus(int item) {
    if (item < 0 || item >= static_cast<int>(tabs_[current_].items.size())) return;
    focus_ = item;
    const float to = CalcY(item, static_cast<int>(scroll_.GetCurrentPos()));
    scroll_.Start(to, kFocusFrames, Mover::FLAG_INTERRUPT);
}

// Acts on focus_ alone, so callers must move the focus first. The press flashes for an unseen
// scene as well, before the selector decides between the error sound and the replay.
void ReplayMode::Decide() {
    std::vector<ThumbInfo>& items = tabs_[current_].items;
    if (focus_ < 0 || focus_ >= static_cast<int>(items.size())) return;
    ThumbInfo& item = items[static_cast<size_t>(focus_)];
    Pulse(item.press);
    if (item.selector < 0) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    PlaySysSound(SYSSE_DECIDE, 1);
    StartADV(item.selector);
}

// black_ and bands_ are the movers Render draws the curtain from, so the story start task is given
// the scene's own.
void ReplayMode::StartADV(int selector) {
    exiting_ = true;
    velocity_ = 0;
    pool_.AddTask(CreateStoryStart(selector, black_, bands_));
}

// The scene change is left to a task in the pool's update step, rather than made inside the key or
// gesture handler that asked for it.
void ReplayMode::Exit() {
    exiting_ = true;
    velocity_ = 0;
    pool_.AddTask(std::make_unique<UpdateTask>([](float) {
        ChangeScene(CreateOmakeMode(OmakeMode::TYPE_REPLAY));
        return false;
    }));
}

// Returns 0 where nothing reacts, including the current tab's own button. The list covers the full
// width between its top and bottom, so a drag beside the thumbnails scrolls too; GetTouchItem
// narrows it down to a thumbnail.
int ReplayMode::GetTouchMenu(int x, int y) const {
    if (x >= 1744 && x <= 1855 && y >= 28 && y <= 139) return kMenuBack;
    if (y > kListBottom) {
        for (int i = 0; i < kTabCount; ++i) {
            const CGMode::TabInfo& info = TabInfos()[i];
            if (Inside(x, y, info.x, info.y, info.width, info.height))
                return i == current_ ? 0 : kMenuTabBase + i;
        }
        return 0;
    }
    if (y >= kListTop) return kMenuList;
    return 0;
}

int ReplayMode::GetTouchItem(int x, int y) const {
    // 1796 is 180 + 4 * 404, so the column computed below stays within 0 to 3.
    if (x < kThumbLeft || x >= 1796 || y < kListTop || y > kListBottom) return -1;
    const int u = x - static_cast<int>(kThumbLeft);
    const int v = y - static_cast<int>(kListTop) + static_cast<int>(scroll_.GetCurrentPos());
    const int pitchX = static_cast<int>(kPitchX);
    const int pitchY = static_cast<int>(kPitchY);
    if (v < 0 || u % pitchX >= static_cast<int>(kThumbWidth) || v % pitchY >= static_cast<int>(kThumbHeight))
        return -1;
    // With no scroll, the point (600, 420) gives u = 420 and v = 244: column 1, row 1, item 5. At
    // y = 400, v is 224, past the 216 of a thumbnail, so the point falls into the gap and gives
    // -1.
    const int k = u / pitchX + kColumns * (v / pitchY);
    return k < static_cast<int>(tabs_[current_].items.size()) ? k : -1;
}

// Null for the list and for empty places; thumbnails have press movers of their own.
Mover* ReplayMode::PressOf(int target) {
    if (target == kMenuBack) return &backPress_;
    if (target >= kMenuTabBase && target < kMenuTabBase + kTabCount)
        return &tabs_[target - kMenuTabBase].press;
    return nullptr;
}

// ---- Gestures -------------------------------------------------------------------------------

bool ReplayMode::OnBegin(GestureRecognizer*, int x, int y) {
    // A new touch stops the fling. The target and item found here hold for the whole gesture: the
    // later handlers go by them and not by their own coordinates.
    velocity_ = 0;
    target_ = GetTouchMenu(x, y);
    item_ = target_ == kMenuList ? GetTouchItem(x, y) : -1;
    return true;
}

// The idle target equals kMenuList, so item_ has to be cleared with it; that is what keeps a press
// or tap from finding a thumbnail.
void ReplayMode::OnEnd(GestureRecognizer*) {
    target_ = -1;
    item_ = -1;
}

void ReplayMode::OnShowPress(GestureRecognizer*, int, int) {
    if (Mover* press = PressOf(target_)) PressTo(*press, 1);
    if (target_ == kMenuList && item_ >= 0) {
        PressTo(tabs_[current_].items[static_cast<size_t>(item_)].press, 1);
        ChangeFocus(item_);
    }
}

void ReplayMode::OnTap(GestureRecognizer*, int, int) {
    if (target_ == kMenuBack) {
        Pulse(backPress_);
        PlaySysSound(SYSSE_DECIDE, 1);
        Exit();
    } else if (target_ >= kMenuTabBase && target_ < kMenuTabBase + kTabCount) {
        Pulse(tabs_[target_ - kMenuTabBase].press);
        PlaySysSound(SYSSE_DECIDE, 1);
        ChangeChar(target_ - kMenuTabBase);
    } else if (target_ == kMenuList && item_ >= 0) {
        // Decide plays whatever has the focus, so the touched thumbnail must get it first.
        ChangeFocus(item_);
        Decide();
    }
}

void ReplayMode::OnLongPress(GestureRecognizer*, int, int) {}

void ReplayMode::OnScroll(GestureRecognizer*, int, int y0, int, int y1) {
    if (target_ == kMenuList) {
        // The light goes out before item_ is forgotten, and without item_ the drag can no longer
        // end as a tap on a scene.
        if (item_ >= 0) PressTo(tabs_[current_].items[static_cast<size_t>(item_)].press, 0);
        item_ = -1;
        // The content follows the finger: from scroll 50, a drag from y 500 to 470 asks for 80,
        // which is then clamped.
        scroll_.Reset(SaturateY(static_cast<int>(scroll_.GetCurrentPos()) - (y1 - y0)));
        return;
    }
    if (Mover* press = PressOf(target_)) PressTo(*press, 0);
    // Leaving a button by dragging drops it for the rest of the touch, so it no longer acts.
    target_ = 0;
}

void ReplayMode::OnFling(GestureRecognizer*, int, int vy) {
    if (target_ == kMenuList) velocity_ = static_cast<float>(vy);
}

void ReplayMode::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void ReplayMode::Update(float frames) {
    // The tasks run first, so a key or touch handled here already shows in this frame's scroll and
    // lights.
    pool_.Prepare();
    pool_.UI(true);
    pool_.Update(frames);
    if (velocity_ != 0) {
        // Positive velocity is a finger moving down, which lowers the scroll. At one frame per
        // update, a velocity of 20 falls to 19, then 18.05, and is cut to zero after 104 steps.
        scroll_.Reset(std::clamp(scroll_.GetCurrentPos() - velocity_, 0.0f, GetScrollMax()));
        velocity_ *= std::pow(kFlingDecay, frames);
        if (std::fabs(velocity_) < kFlingStop) velocity_ = 0;
    }
    const float content = GetContentLength();
    // Render makes the same length test, so the bar is drawn only for lists that give it its range
    // here.
    if (atlas_ && content > kListHeight - 1)
        scrollBar_.SetInfo({scroll_.GetCurrentPos(), kListHeight, 0, content});
    black_.Update(frames);
    bands_.Update(frames);
    scroll_.Update(frames);
    backPress_.Update(frames);
    for (Tab& tab : tabs_) {
        tab.press.Update(frames);
        for (ThumbInfo& item : tab.items) item.press.Update(frames);
    }
}

void ReplayMode::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    if (atlas_) {
        const TXA4* atlas = atlas_.get();
        DrawSprite(OmakeSprite(atlas, "bg"), Rect(704, 0, 1216, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        DrawSprite(OmakeSprite(atlas, TabInfos()[current_].background), Rect(0, 0, 720, 1080), UVRect{},
                   0xFFFFFFFF, Shaders::BLEND_OPAQUE);
        const float scroll = scroll_.GetCurrentPos();
        const unsigned flash = OmakeSprite(atlas, "flash");
        const unsigned frame = OmakeSprite(atlas, "waku");
        const std::vector<ThumbInfo>& items = tabs_[current_].items;
        for (size_t i = 0; i < items.size(); ++i) {
            const int k = static_cast<int>(i);
            const Rect rect(kThumbLeft + kPitchX * static_cast<float>(k % kColumns),
                            kPitchY * static_cast<float>(k / kColumns) - scroll + kListTop, kThumbWidth,
                            kThumbHeight);
            // A full press lights the thumbnail by 0.5 and the focus alone by 0.25; the larger one
            // wins, so they do not add up.
            DrawBlendedSprite(OmakeSprite(atlas, items[i].thumbnail.c_str()), flash, rect, UVRect{},
                              0xFFFFFFFF,
                              std::max(std::clamp(items[i].press.GetCurrentPos(), 0.0f, 1.0f) * 0.5f,
                                       k == focus_ ? kFocusLight : 0.0f),
                              Shaders::BLEND_ALPHA);
            DrawSprite(frame, rect, UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        }
        if (GetContentLength() > kListHeight - 1) scrollBar_.Render(Size(1920, 1080));
        // Drawn after the thumbnails, because no clipping is set and the frame and tabs must lie
        // over the rows.
        DrawRoomFrame(atlas, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f));
        for (int i = 0; i < kTabCount; ++i) {
            const CGMode::TabInfo& info = TabInfos()[i];
            DrawBlendedSprite(
                OmakeSprite(atlas, i == current_ ? info.on : info.off), OmakeSprite(atlas, "tab_flash"),
                Rect(info.x, info.y, info.width, info.height), UVRect{}, 0xFFFFFFFF,
                std::clamp(tabs_[i].press.GetCurrentPos(), 0.0f, 1.0f) * 0.5f, Shaders::BLEND_ALPHA);
        }
        DrawSprite(OmakeSprite(atlas, "tab_waku"), Rect(10, 994, 1899, 76), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_ALPHA);
    }
    // Outside the atlas test, so the curtain and the pool's tasks, such as the opening dissolve,
    // are drawn before the atlas has arrived.
    DrawStoryCurtain(bands_.GetCurrentPos(), black_.GetCurrentPos());
    pool_.Render();
}

// The scene is built when the factory is called, so the seen values are read then and not here.
SceneFactory CreateReplayMode(int selector) {
    return [selector] { return static_cast<Scene*>(new ReplayMode(selector)); };
}

}  // namespace rinto
