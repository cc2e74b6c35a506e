/*
 * Runs the music room, where pieces heard in the story are played from a scrolling list. The
 * constructor builds entries_ from the script's music table and the save's flags, and gives
 * OmakeMode::First the hooks that hand over the atlas and call Start; from then on keys and
 * gestures come in through Main. Two indexes hold the player's state: current_ is the chosen
 * piece, and playing_ is the one sounding, or -1 when stopped. The controls and the end-of-piece
 * check in Update both start music through StartPiece. Update moves the list and decides what
 * follows a finished piece, and Render draws the state it leaves.
 */
#include "ui/BGMMode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "ui/OmakeMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/ScreenInput.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

constexpr float kPressRate = 0.2f;
constexpr float kFlingDecay = 0.95f;
constexpr float kFlingStop = 0.1f;
constexpr float kFocusFrames = 4;
constexpr int kExitFadeFrames = 30;
constexpr int kStopFrames = 20;
constexpr int kTitlesPerSprite = 12;
constexpr float kCtrlLeft = 8;
// Five controls of 222 from x = 8 end at 1118, which is where the now-playing strip's frame
// begins.
constexpr float kCtrlPitch = 222;
constexpr float kCtrlTop = 992;
constexpr float kCtrlHeight = 80;
constexpr float kStripLeft = 1128;
constexpr uint32_t kTitleColor = 0xFF4D2209;
constexpr uint32_t kNowTitleColor = 0xFFEAB5B5;

bool Inside(float x, float y, float left, float top, float width, float height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

// Even entries stand in the left column at x = 72, odd ones in the right at 942. Entry numbers
// therefore run left to right, then down.
float PlateX(int entry) {
    return BGMMode::kPlateLeft + BGMMode::kPlatePitchX * static_cast<float>(entry % 2);
}

// Measured from the top of the list's content, not of the screen: entries 4 and 5 are both at 272.
// Callers subtract the scroll position and add kListTop to get a screen position.
float RowTop(int entry) {
    return BGMMode::kRowPitch * static_cast<float>(entry / 2);
}

// A sprite cut off left of `left`, its texture cut with it.
void DrawClippedLeft(unsigned texture, float x0, float y0, float x1, float y1, UVRect uv, uint32_t argb,
                     float left) {
    if (x1 <= left) return;
    if (x0 < left) {
        // The texture must be cut before x0 is overwritten, since the share cut off comes from the
        // old x0. With x0 = 1100, x1 = 1140 and left = 1128, 28 of 40 are hidden, so u0 moves 0.7
        // of the way to u1. The return above guarantees x1 > x0 here, so the division is never by
        // zero.
        uv.u0 += (uv.u1 - uv.u0) * (left - x0) / (x1 - x0);
        x0 = left;
    }
    DrawSprite(texture, Rect(x0, y0, x1 - x0, y1 - y0), uv, argb, Shaders::BLEND_ALPHA);
}

}  // namespace

// Reads the table until it gives null; without a script the room is empty and current_ stays -1.
// The heard flags are looked up here and not again, so available_ is fixed for the life of the
// scene, in ascending entry order. The first heard entry becomes current_, which lets the play
// control work before a plate is picked.
BGMMode::BGMMode() : recognizer_(this) {
    StoryTrace::Frame();
    StoryTrace::Note("scene BGMMode");
    const Script* script = g_script.get();
    for (int i = 0; script && script->GetMusicTable(i); ++i) {
        Entry entry;
        entry.table = script->GetMusicTable(i);
        // The sign test has to come before the cast, which would turn a negative music number into
        // a huge flag index.
        entry.available =
            g_saveData && entry.table->music >= 0 &&
            AchieveData::IsMarked(g_saveData->achieve.musicFlags, static_cast<u32>(entry.table->music));
        if (entry.available) {
            // A negative number would pick a sprite row before the first.
            entry.titleImage = std::max<int>(entry.table->titleImage, 0);
            available_.push_back(i);
            if (current_ < 0) current_ = i;
        }
        entries_.push_back(entry);
    }
    // Indexed by entry number like entries_, not by position in available_.
    unplayable_.assign(entries_.size(), false);
    for (int i = 0; i < CTRL_COUNT; ++i) ctrls_.push_back(Ctrl{i});
    scrollBar_.SetLength(kListHeight, 1);
    scrollBar_.SetLocation(Point(1824, kListTop));
    OmakeMode::First::Hooks hooks;
    hooks.atlasPath = "/bgmmode.txa";
    hooks.stopMusicFrames = 60;
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.start = [this] { Start(); };
    pool_.AddTask(std::make_unique<OmakeMode::First>(std::move(hooks)));
}

// Defined here because the header only declares TXA4, and the unique_ptr needs the full type to
// delete it.
BGMMode::~BGMMode() = default;

void BGMMode::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

// The last row has no gap below it, so one gap of 16 is taken off: 13 entries make 7 rows, 7 * 136
// - 16 = 936.
float BGMMode::GetContentLength() const {
    const int rows = (static_cast<int>(entries_.size()) + 1) / 2;
    return static_cast<float>(rows) * kRowPitch - (kRowPitch - kPlateHeight);
}

// The content length less the window, and 0 when everything fits. For 13 entries it is 952 - 808 =
// 144.
float BGMMode::GetScrollMax() const {
    const int rows = (static_cast<int>(entries_.size()) + 1) / 2;
    return std::max(0.0f, static_cast<float>(rows) * kRowPitch - (kListHeight + kRowPitch - kPlateHeight));
}

float BGMMode::SaturateY(float position) const {
    return std::clamp(position, 0.0f, GetScrollMax());
}

// Called through the hook given to OmakeMode::First. ReadKeys is reached through the task added
// here, so no key acts before this.
void BGMMode::Start() {
    started_ = true;
    exiting_ = false;
    pool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
}

bool BGMMode::Main(bool& active) {
    return RunScreenInput(recognizer_, active, exiting_, [this] { ReadKeys(); });
}

// Cancel returns at once, so nothing else is done on the frame that leaves. The focus moves before
// the decide key is looked at, so with both on one frame the newly focused plate plays.
void BGMMode::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Exit();
        return;
    }
    const int count = static_cast<int>(entries_.size());
    int focus = focus_;
    // A step of 1 crosses rows: left from entry 2 lands on entry 1, the right end of the row
    // above. Arrow keys pressed together add up, and a sum outside the list is dropped, not
    // clamped, so up from entry 1 does nothing.
    if (Pad::IsKeyPressed(Pad::KEY_LEFT)) focus -= 1;
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT)) focus += 1;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) focus -= 2;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) focus += 2;
    if (focus != focus_ && focus >= 0 && focus < count) {
        PlaySysSound(SYSSE_MOVE, 1);
        ChangeFocus(focus);
    }
    if (const int wheel = Pad::GetWheelDelta()) Scroll(-kRowPitch / 2 * static_cast<float>(wheel));
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE) && count > 0) Play(focus_);
}

// exiting_ goes to RunScreenInput through Main, and clearing the velocity ends a glide. The music
// fades over 30 frames as the scene changes; the task returns false after its single run.
void BGMMode::Exit() {
    exiting_ = true;
    velocity_ = 0;
    pool_.AddTask(std::make_unique<UpdateTask>([](float) {
        if (g_bgmPlayer) g_bgmPlayer->Stop(kExitFadeFrames);
        ChangeScene(CreateOmakeMode(OmakeMode::TYPE_MUSIC));
        return false;
    }));
}

// Needs a valid entry index. Each start clears playingHeard_, a repeat included; otherwise a piece
// that fails to start would pass for one that played to its end.
void BGMMode::StartPiece(int entry) {
    if (g_bgmPlayer) g_bgmPlayer->Play(entries_[static_cast<size_t>(entry)].table->music, 1, 1.0f, 0);
    playingHeard_ = false;
}

// Brings the now-playing title in from 0 through 1 and 0.5 back to 1. Update holds the marquee
// still while flash_ moves, so a new title blinks in place before it starts to travel.
void BGMMode::Flash() {
    flash_.Reset(0);
    flash_.Start(1, 10, 2);
    flash_.Start(0.5f, 10, 3);
    flash_.Start(1, 10, 3);
}

// Does not look at unplayable_, so a piece that failed before is tried again when asked for; if it
// fails again, Update moves on without a second log line.
bool BGMMode::Play(int entry) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size()) ||
        !entries_[static_cast<size_t>(entry)].available) {
        PlaySysSound(SYSSE_ERROR, 1);
        return false;
    }
    velocity_ = 0;
    // The piece that plays goes on: a second tap does not start it over.
    if (entry != playing_) {
        StartPiece(entry);
        marquee_ = 0;
        current_ = playing_ = entry;
        Flash();
    }
    return true;
}

// current_ is kept, so the play control starts the same piece again from its beginning. With
// playing_ at -1, Update no longer watches the player, and the faded-out piece is not taken for
// one that ended.
void BGMMode::Stop() {
    if (playing_ < 0) return;
    if (g_bgmPlayer) g_bgmPlayer->Stop(kStopFrames);
    playing_ = -1;
}

// Steps through available_, so locked entries are passed over, and wraps: with {0, 2, 5}, 5 is
// followed by 0. While stopped it only moves current_ and starts no music. With one heard piece it
// comes back to that piece and starts it over. Nothing happens when no piece has been heard, since
// current_ is then -1.
void BGMMode::Next() {
    const auto it = std::find(available_.begin(), available_.end(), current_);
    if (it == available_.end()) return;
    current_ = std::next(it) == available_.end() ? available_.front() : *std::next(it);
    if (playing_ < 0) return;
    StartPiece(current_);
    marquee_ = 0;
    playing_ = current_;
    Flash();
}

// The mirror of Next: with {0, 2, 5}, going back from 0 gives 5, and while stopped only current_
// moves.
void BGMMode::Prev() {
    const auto it = std::find(available_.begin(), available_.end(), current_);
    if (it == available_.end()) return;
    current_ = it == available_.begin() ? available_.back() : *std::prev(it);
    if (playing_ < 0) return;
    StartPiece(current_);
    marquee_ = 0;
    playing_ = current_;
    Flash();
}

// Needs playing_ >= 0, which Update has checked. It goes on even with repeat one lit, as repeating
// a piece that cannot start would fail on every frame.
void BGMMode::SkipUnplayable() {
    if (!unplayable_[static_cast<size_t>(playing_)]) {
        unplayable_[static_cast<size_t>(playing_)] = true;
        host::Log("Music room : entry %d (music %d) could not be played", playing_,
                  entries_[static_cast<size_t>(playing_)].table->music);
    }
    PlayFollowing();
}

void BGMMode::PlayFollowing() {
    // An unplayable piece is not tried again while the room is open, so that a missing file is
    // not asked for every frame; with nothing left that plays, the room falls silent.
    const auto it = std::find(available_.begin(), available_.end(), current_);
    const size_t start = it == available_.end() ? 0 : static_cast<size_t>(it - available_.begin());
    // Steps run from 1 to the size, so the current piece itself is tried last. With {0, 2, 5} and
    // current_ 2, start is 1 and the order is 5, 0, 2. A lone playable piece thus plays again. An
    // empty list skips the loop, and with it the modulo by zero.
    for (size_t step = 1; step <= available_.size(); ++step) {
        const int entry = available_[(start + step) % available_.size()];
        if (unplayable_[static_cast<size_t>(entry)]) continue;
        current_ = entry;
        StartPiece(entry);
        marquee_ = 0;
        playing_ = entry;
        Flash();
        return;
    }
    // current_ is left as it was, so the plate stays marked and the play control can still try it.
    playing_ = -1;
}

// Moves by 2 to keep the column. At position 0 a row may start no lower than 792 - 120 = 672, so a
// focus on row 5 (680) goes up to row 4 (544). Going down it stops where there is no entry below,
// as in the right column above a half-filled last row.
void BGMMode::MoveFocus(int position) {
    const int count = static_cast<int>(entries_.size());
    // A whole row at a time, so that the focused row stays fully inside the window.
    while (RowTop(focus_) < static_cast<float>(position) && focus_ + 2 < count) focus_ += 2;
    while (RowTop(focus_) > static_cast<float>(position) + kListHeight - kPlateHeight && focus_ >= 2)
        focus_ -= 2;
}

// The smallest scroll that shows the entry whole. Entry 12 is at 816 and ends at 936, so from
// position 0 the answer is 936 - 792 = 144; an entry already inside leaves the position alone.
float BGMMode::CalcY(int entry, float position) const {
    const float top = RowTop(entry);
    if (top < position) return top;
    if (top + kPlateHeight > position + kListHeight) return top + kPlateHeight - kListHeight;
    return position;
}

// Here the list follows the focus, gliding over 4 frames; in Scroll the focus follows the list.
// The position is read before the running movement is aborted, so the new one sets out from what
// is on screen.
void BGMMode::ChangeFocus(int entry) {
    if (entry < 0 || entry >= static_cast<int>(entries_.size())) return;
    focus_ = entry;
    const float position = scroll_.GetCurrentPos();
    scroll_.Abort();
    scroll_.Start(SaturateY(CalcY(entry, position)), kFocusFrames, Mover::FLAG_INTERRUPT);
}

// Positive moves further down the list. At either end the clamped position does not change, and
// neither focus nor mover is touched. Otherwise Reset puts the list there at once, in place of a
// glide begun by ChangeFocus.
void BGMMode::Scroll(float delta) {
    const float position = scroll_.GetCurrentPos();
    const float next = SaturateY(position + delta);
    if (next == position) return;
    MoveFocus(static_cast<int>(next));
    scroll_.Reset(next);
}

bool BGMMode::IsLit(int index) const {
    switch (index) {
        case CTRL_PLAY:
            return playing_ >= 0;
        case CTRL_STOP:
            return playing_ < 0;
        case CTRL_REPEAT:
            return repeatOne_;
        default:
            return false;
    }
}

// The whole width of the list band counts as the list, gaps between plates included, so a drag can
// begin anywhere in it. The band ends at 968 and the controls begin at 992; a touch between them
// is on nothing.
int BGMMode::GetTouchMenu(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (Inside(fx, fy, 1744, 28, 112, 112)) return kMenuBack;
    for (int i = 0; i < CTRL_COUNT; ++i) {
        if (Inside(fx, fy, kCtrlLeft + kCtrlPitch * static_cast<float>(i), kCtrlTop, kCtrlPitch, kCtrlHeight))
            return kMenuCtrl + i;
    }
    if (fy >= kListTop && fy < kListTop + kListHeight) return kMenuList;
    return kMenuNone;
}

int BGMMode::GetTouchItem(int x, int y) const {
    const float fx = static_cast<float>(x);
    // From screen to content: with the list scrolled by 136, a touch at y = 200 is at 160, inside
    // row 1 (136 to 256). Plates hidden behind the controls would match too, so OnBegin asks only
    // when the touch is in the list band.
    const float fy = static_cast<float>(y) + scroll_.GetCurrentPos() - kListTop;
    for (int e = 0; e < static_cast<int>(entries_.size()); ++e) {
        if (Inside(fx, fy, PlateX(e), RowTop(e), kPlateWidth, kPlateHeight)) return e;
    }
    return -1;
}

// ---- Gestures -------------------------------------------------------------------------------

bool BGMMode::OnBegin(GestureRecognizer*, int x, int y) {
    // Any touch stops a gliding list, even one that lands on nothing.
    velocity_ = 0;
    target_ = GetTouchMenu(x, y);
    touchedEntry_ = target_ == kMenuList ? GetTouchItem(x, y) : -1;
    return target_ != kMenuNone;
}

void BGMMode::OnEnd(GestureRecognizer*) {
    target_ = -1;
    touchedEntry_ = -1;
}

void BGMMode::OnShowPress(GestureRecognizer*, int, int) {
    if (target_ == kMenuBack) backPress_.Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // The focus moves while the finger is still down, and a plate cut by the window's edge slides
    // into view.
    if (target_ == kMenuList && touchedEntry_ >= 0) ChangeFocus(touchedEntry_);
}

void BGMMode::OnTap(GestureRecognizer*, int, int) {
    if (target_ == kMenuBack) {
        // Set to full first, so that a tap too short for OnShowPress still shows the button lit
        // and fading.
        backPress_.Reset(1);
        backPress_.Start(0, kPressRate, Mover::FLAG_RATE);
        PlaySysSound(SYSSE_DECIDE, 1);
        Exit();
        return;
    }
    if (target_ >= kMenuCtrl) {
        switch (target_ - kMenuCtrl) {
            case CTRL_PREV:
                Prev();
                break;
            case CTRL_PLAY:
                // With nothing heard there is no current piece, and nothing to play.
                if (current_ >= 0) Play(current_);
                break;
            case CTRL_STOP:
                Stop();
                break;
            case CTRL_NEXT:
                Next();
                break;
            case CTRL_REPEAT:
                repeatOne_ = !repeatOne_;
                break;
            default:
                break;
        }
        return;
    }
    if (target_ == kMenuList && touchedEntry_ >= 0) {
        ChangeFocus(touchedEntry_);
        // focus_ is now the touched entry. A locked one keeps the focus, but Play answers with the
        // error sound.
        Play(focus_);
    }
}

void BGMMode::OnLongPress(GestureRecognizer*, int, int) {}

void BGMMode::OnScroll(GestureRecognizer*, int, int y0, int, int y1) {
    // Moving off the back button lets its light go out. A drag that began outside the list then
    // loses its target, so it neither taps nor scrolls.
    if (target_ == kMenuBack) backPress_.Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    if (target_ != kMenuList) {
        target_ = kMenuNone;
        return;
    }
    touchedEntry_ = -1;
    // The content follows the finger: moving up from 500 to 460 scrolls by +40, further down the
    // list.
    Scroll(-static_cast<float>(y1 - y0));
}

void BGMMode::OnFling(GestureRecognizer*, int, int vy) {
    if (target_ == kMenuList) velocity_ = static_cast<float>(vy);
}

void BGMMode::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void BGMMode::Update(float frames) {
    pool_.Prepare();
    pool_.UI(true);
    pool_.Update(frames);
    // velocity_ has the finger's direction, hence the minus, as in OnScroll. It keeps 95 percent
    // per frame, so at one frame per call a fling of 20 falls below 0.1 and ends after 104 frames.
    if (velocity_ != 0) {
        Scroll(-velocity_);
        velocity_ *= std::pow(kFlingDecay, frames);
        if (std::fabs(velocity_) < kFlingStop) velocity_ = 0;
    }
    if (atlas_ && IsScrollBarShown())
        scrollBar_.SetInfo({scroll_.GetCurrentPos(), kListHeight, 0, GetContentLength()});
    scroll_.Update(frames);
    // A piece has ended when the player no longer reports it present. Whether its clock ever
    // passed 0 tells a finished piece from one that could not start, and that case is tested
    // before repeat one. At most one new piece is started per call, so a run of unplayable ones is
    // worked off over several frames.
    if (playing_ >= 0 && g_bgmPlayer) {
        if (g_bgmPlayer->GetTime() > 0) playingHeard_ = true;
        if (!(g_bgmPlayer->GetStatus() & BGMPlayer::STATUS_PRESENT)) {
            if (!playingHeard_) {
                SkipUnplayable();
            } else if (repeatOne_) {
                StartPiece(playing_);
            } else {
                PlayFollowing();
            }
        }
    }
    flash_.Update(frames);
    backPress_.Update(frames);
    // One lap of 776 takes 180 frames. Subtracting the length instead of setting 0 keeps the
    // remainder, so the loop does not jerk.
    if (!flash_.IsMoving()) {
        marquee_ += kMarqueeSpeed * frames;
        while (marquee_ >= kMarqueeLength) marquee_ -= kMarqueeLength;
    }
}

void BGMMode::RenderPlates() const {
    const TXA4* atlas = atlas_.get();
    const float scroll = scroll_.GetCurrentPos();
    char name[24];
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int e = static_cast<int>(i);
        const float x = PlateX(e);
        const float y = RowTop(e) - scroll + kListTop;
        if (y < -kPlateHeight || y > 1079) continue;
        const Entry& entry = entries_[i];
        // The mark follows current_, so it stays on the plate after Stop.
        const char* plate = e == current_ ? "plate_now" : entry.available ? "plate_normal" : "plate_disable";
        DrawSprite(OmakeSprite(atlas, plate), Rect(x, y, kPlateWidth, kPlateHeight), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_ALPHA);
        // Titles are stacked twelve to a sprite: title 14 is in "title1", row 2, with v from 2/12
        // to 3/12. Locked entries have titleImage 0 and show the first row of "title0".
        std::snprintf(name, sizeof name, "title%d", entry.titleImage / kTitlesPerSprite);
        const float v = static_cast<float>(entry.titleImage % kTitlesPerSprite) / kTitlesPerSprite;
        DrawSprite(OmakeSprite(atlas, name), Rect(x + 45, y + 35, 760, 56),
                   UVRect{0, v, 1, v + 1.0f / kTitlesPerSprite}, kTitleColor, Shaders::BLEND_ALPHA);
    }
}

// Needs playing_ >= 0, as Render checks.
void BGMMode::RenderNowPlaying() const {
    const TXA4* atlas = atlas_.get();
    const Entry& entry = entries_[static_cast<size_t>(playing_)];
    char name[24];
    std::snprintf(name, sizeof name, "now_title%d", entry.titleImage / kTitlesPerSprite);
    const unsigned title = OmakeSprite(atlas, name);
    const unsigned note = OmakeSprite(atlas, "onpu");
    const float flash = std::clamp(flash_.GetCurrentPos(), 0.0f, 1.0f);
    const float v = static_cast<float>(entry.titleImage % kTitlesPerSprite) / kTitlesPerSprite;
    // Copies of the title one lap apart make the loop seamless: at marquee_ 200 they are drawn at
    // -200 and 576, and the second is in the first one's place when the marquee wraps. The left
    // side is cut at the strip's edge by DrawClippedLeft.
    for (float h = -marquee_; h < kMarqueeLength; h += kMarqueeLength) {
        const float l = kStripLeft + h;
        DrawClippedLeft(note, l + 16, 992, l + 58, 1072, UVRect{}, AlphaColor(flash), kStripLeft);
        DrawClippedLeft(title, l + 60, 1012, l + 602, 1060, UVRect{0, v, 1, v + 1.0f / kTitlesPerSprite},
                        FadeColor(kNowTitleColor, flash), kStripLeft);
    }
}

void BGMMode::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    if (atlas_) {
        const TXA4* atlas = atlas_.get();
        DrawSprite(OmakeSprite(atlas, "bg"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        // The plates come before the frame, controls and strip, which are drawn over whatever has
        // scrolled past the list's edges.
        RenderPlates();
        if (IsScrollBarShown()) scrollBar_.Render(Size(1920, 1080));
        DrawRoomFrame(atlas, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f));
        for (const Ctrl& ctrl : ctrls_) {
            // Both control sprites hold five cells side by side in CTRL order, so the index picks
            // the cell: stop (2) takes u from 0.4 to 0.6.
            const float u = 0.2f * static_cast<float>(ctrl.index);
            DrawSprite(OmakeSprite(atlas, IsLit(ctrl.index) ? "ctrl_on" : "ctrl_off"),
                       Rect(kCtrlLeft + kCtrlPitch * static_cast<float>(ctrl.index), kCtrlTop, kCtrlPitch,
                            kCtrlHeight),
                       UVRect{u, 0, u + 0.2f, 1}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        }
        DrawSprite(OmakeSprite(atlas, "now_waku"), Rect(1118, 992, 802, 80), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_ALPHA);
        if (playing_ >= 0) RenderNowPlaying();
    }
    // Outside the atlas test, so the tasks are drawn even before the atlas has arrived.
    pool_.Render();
}

SceneFactory CreateBGMMode() {
    return [] { return static_cast<Scene*>(new BGMMode()); };
}

}  // namespace rinto
