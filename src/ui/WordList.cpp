/*
 * Shows a scrolling column of words beside a panel with the chosen word's text, and keeps the
 * words' states in step with the save data. The work runs as tasks in pool_: the loading step
 * calls SetAtlas and then Start, Start slides the list in and adds the UI task, and that task
 * turns gestures and keys into focus moves, scrolling, openings and closing. ChangeFocus makes the
 * scroll follow the focus, while ScrollTo makes the focus follow the scroll. Update moves the
 * animations on and Render draws their present values, until Close or Fail leads to killed_.
 */
#include "ui/WordList.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Matrix.h"
#include "base/Rect.h"
#include "base/SJIS.h"
#include "base/Size.h"
#include "base/UTF.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "message/MessageTextParser.h"
#include "message/PlainTextParser.h"
#include "save/AchieveData.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "ui/ListClip.h"
#include "ui/SpriteDraw.h"
#include "ui/WordListFirst.h"

namespace rinto {
namespace {

constexpr float kScreenWidth = 1920;
// The last row ends short of the pitch: the list is this much shorter than count × pitch.
constexpr float kLastGap = WordList::kPitch - WordList::kRowHeight;
constexpr const char* kUnmetLabel = "？？？？？";
constexpr u32 kLabelColor = 0xff3c2216;
constexpr u32 kUnmetColor = 0xff9c8a78;
constexpr u32 kTitleColor = 0xffe5c48f;
constexpr u32 kDescriptionColor = 0xff3c2216;
const Point kTitleCorner(1876, 292);
const Point kDescriptionOrigin(736, 360);
constexpr float kDescriptionWidth = 1090;
constexpr float kTitleWidth = 1200;
const Rect kWindow(612, 176, 1280, 792);
const Rect kCompleted(1380, 30, 320, 100);
// The scroll bar runs down the left of the list.
const Point kScrollBarLocation(8, WordList::kListTop);

std::string FromScenario(const char* sjis) {
    return sjis ? UTF::ToUTF8(SJIS::ToUTF16(sjis)) : std::string();
}

// Each row has two neighbouring bits: row 3 uses bit 6 for met and bit 7 for opened. The layout is
// saved, so changing it would mix up the words of existing saves.
u32 TipsBit(int row, bool opened) {
    return 2u * static_cast<u32>(row) + (opened ? 1u : 0u);
}

}  // namespace

// Entries are made in script order, so a row number is at once the word's index, the entry's index
// and the base of its flag bits. Without a script the list is empty.
WordList::WordList(std::function<void(int)> callback) : callback_(std::move(callback)), recognizer_(this) {
    scrollBar_.SetLength(kListHeight, 1);
    scrollBar_.SetType(1);
    scrollBar_.SetLocation(kScrollBarLocation);
    const Script* script = g_script.get();
    const int count = script ? script->GetWordCount() : 0;
    entries_ = std::vector<Entry>(static_cast<size_t>(count));
    Text::Attribute attribute;
    attribute.width = kRowWidth - 24;
    attribute.fontSize = 48;
    for (int row = 0; row < count; ++row) {
        Entry& entry = entries_[static_cast<size_t>(row)];
        static const std::vector<u32> kNone;
        const std::vector<u32>& flags = g_saveData ? g_saveData->achieve.tipsFlags : kNone;
        const bool met = AchieveData::IsMarked(flags, TipsBit(row, false));
        const bool opened = AchieveData::IsMarked(flags, TipsBit(row, true));
        entry.state = !met ? STATE_UNMET : (opened ? STATE_OPENED : STATE_MET);
        entry.fresh.Reset(entry.state == STATE_MET ? 1 : 0);
        const WordInfo* word = script->GetWordInfo(row);
        PlainTextParser parser(met && word ? FromScenario(word->label) : kUnmetLabel, true);
        entry.label.SetText(g_sysFont.get(), &parser, attribute);
        entry.label.SetAnchorPoint(Point(0, 0.5f));
        entry.label.SetTextColor(Color::FromARGB(met ? kLabelColor : kUnmetColor));
    }
    pool_.AddTask(std::make_unique<First>(this));
}

WordList::~WordList() = default;

// The gap after the last row is left out, or the list would scroll 9 units too far. Eight words
// take 767 of the 792 units and give 0; nine take 864 and give 72.
float WordList::ScrollRange(int count) {
    return std::max(0.0f, static_cast<float>(count) * kPitch - kLastGap - kListHeight);
}

// std::all_of is true for an empty range, so a list without words has to be ruled out first.
bool WordList::IsCompleted() const {
    return !entries_.empty() && std::all_of(entries_.begin(), entries_.end(),
                                            [](const Entry& entry) { return entry.state == STATE_OPENED; });
}

void WordList::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

// opening_ grows by 0.1 a frame, so the slide takes about ten frames. The UI task is added only at
// its end, which keeps input out while the list moves. Each function returns true to stay in the
// pool.
void WordList::Start() {
    pool_.AddTask(std::make_unique<UpdateTask>([this](float frames) {
        opening_ = std::min(1.0f, opening_ + kOpenRate * frames);
        if (opening_ < 1) return true;
        pool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
        return false;
    }));
}

void WordList::Fail() {
    PlaySysSound(SYSSE_ERROR, 1);
    closing_ = true;
    if (callback_) callback_(0);
    if (callback_) callback_(1);
    killed_ = true;
}

// closing_ lets only the first call through, so the callbacks are not sent twice. Callback 0 runs
// from a task, not from inside the input handling that called Close, and the slide out is added
// after it. killed_ is set after callback 1, once the list is off the screen.
void WordList::Close() {
    if (closing_) return;
    closing_ = true;
    pool_.AddTask(std::make_unique<UpdateTask>([this](float) {
        if (callback_) callback_(0);
        pool_.AddTask(std::make_unique<UpdateTask>([this](float frames) {
            opening_ = std::max(0.0f, opening_ - kOpenRate * frames);
            if (opening_ > 0) return true;
            if (callback_) callback_(1);
            killed_ = true;
            return false;
        }));
        return false;
    }));
}

// The range test covers an empty list, where focus_ is 0 without an entry 0. The press flash plays
// for unmet words too.
void WordList::Decide() {
    if (focus_ < 0 || focus_ >= GetEntryCount()) return;
    Entry& entry = entries_[static_cast<size_t>(focus_)];
    entry.press.Reset(1);
    entry.press.Start(0, kPressRate, Mover::FLAG_RATE);
    if (entry.state == STATE_UNMET) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    PlaySysSound(SYSSE_DECIDE, 1);
    SetText(focus_);
}

// The row must index entries_, which Decide has checked. A word missing from the script changes
// nothing, so the panel and shown_ still agree.
void WordList::SetText(int row) {
    const Script* script = g_script.get();
    const WordInfo* word = script ? script->GetWordInfo(row) : nullptr;
    if (!word) return;
    Text::Attribute titleAttribute;
    titleAttribute.width = kTitleWidth;
    titleAttribute.fontSize = 64;
    MessageTextParser titleParser(FromScenario(word->title), &pronouner_);
    title_.SetText(g_sysFont.get(), &titleParser, titleAttribute);
    title_.SetLocation(kTitleCorner);
    title_.SetAnchorPoint(Point(1, 1));
    title_.SetTextColor(Color::FromARGB(kTitleColor));

    Text::Attribute attribute;
    attribute.width = kDescriptionWidth;
    attribute.fontSize = 56;
    attribute.lineSpacing = 14;
    attribute.wordWrap = 1;
    MessageTextParser parser(FromScenario(word->description), &pronouner_);
    description_.SetText(g_sysFont.get(), &parser, attribute);
    description_.SetLocation(kDescriptionOrigin);
    description_.SetTextColor(Color::FromARGB(kDescriptionColor));
    shown_ = row;

    Entry& entry = entries_[static_cast<size_t>(row)];
    if (entry.state != STATE_MET) return;
    entry.state = STATE_OPENED;
    entry.fresh.Start(0, kNewMarkFrames, Mover::FLAG_INTERRUPT);
    if (g_saveData) AchieveData::Mark(g_saveData->achieve.tipsFlags, TipsBit(row, true));
}

// ---- Scrolling --------------------------------------------------------------------------------

void WordList::ChangeFocus(int row) {
    if (row < 0 || row >= GetEntryCount()) return;
    focus_ = row;
    const float top = static_cast<float>(row) * kPitch;
    // The scroll's target is used, not its present position, so that key presses during a scroll
    // add up. From scroll 0, row 10 has its bottom at 1058, beyond 792; the target becomes 970 -
    // 704 = 266, which puts that bottom on the window's edge.
    const float scroll = scroll_.GetTargetPos();
    float target = scroll;
    if (top < scroll) target = top;
    if (top - scroll + kRowHeight > kListHeight) target = top - kFocusWindow;
    target = std::clamp(target, 0.0f, ScrollRange(GetEntryCount()));
    if (target == scroll) return;
    scroll_.Start(target, kFocusFrames, Mover::FLAG_INTERRUPT);
}

// Reset drops a focus scroll still under way. It comes before FocusIntoView, which reads the
// current position.
void WordList::ScrollTo(float position) {
    scroll_.Reset(std::clamp(position, 0.0f, ScrollRange(GetEntryCount())));
    FocusIntoView();
}

// Moves the focus by the fewest rows that bring it wholly into the window. At scroll 100, row 0
// moves to row 2 (top 194), and row 10 (top 970) moves to row 8 (top 776, with the limit at 804).
void WordList::FocusIntoView() {
    const int last = GetEntryCount() - 1;
    if (last < 0) return;
    const float scroll = scroll_.GetCurrentPos();
    // A row is in view while its top lies in the window and its bottom does too.
    while (focus_ < last && static_cast<float>(focus_) * kPitch < scroll) ++focus_;
    while (focus_ > 0 && static_cast<float>(focus_) * kPitch > scroll + kFocusWindow) --focus_;
}

// The point becomes a distance along the scrolled list. With y 300 and scroll 100 that is 224: row
// 2, 30 units down. A remainder of 88 or more lies in the gap between rows and hits none.
int WordList::GetTouchRow(int x, int y) const {
    const float fx = static_cast<float>(x);
    if (fx < kRowLeft || fx >= kRowLeft + kRowWidth) return -1;
    const float along = static_cast<float>(y) + GetScroll() - kListTop;
    if (along < 0 || static_cast<float>(y) >= kListTop + kListHeight) return -1;
    const int row = static_cast<int>(along / kPitch);
    if (std::fmod(along, kPitch) >= kRowHeight || row >= GetEntryCount()) return -1;
    return row;
}

// ---- Input ------------------------------------------------------------------------------------

void WordList::Prepare() {
    pool_.Prepare();
}

bool WordList::UI(bool active) {
    pool_.UI(active);
    return false;
}

// Losing the input cancels the touch being followed, so that it cannot end as a tap later. Keys
// are read only in a frame the recognizer leaves free, and clearing active marks the input as
// taken. A closing list ends the task.
bool WordList::Main(bool& active) {
    if (closing_) return false;
    if (!active) {
        recognizer_.Cancel();
        return true;
    }
    if (!recognizer_.Update()) ReadKeys();
    active = false;
    return !closing_;
}

// Cancel goes before decide, and decide before movement. If several movement keys are pressed
// together the last test wins. Page up from row 3 gives -4, clamped to 0, and a key that cannot
// move the focus is silent.
void WordList::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Close();
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        Decide();
        return;
    }
    const int last = GetEntryCount() - 1;
    int next = focus_;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) next = focus_ - 1;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) next = focus_ + 1;
    if (Pad::IsKeyPressed(Pad::KEY_PAGEUP)) next = focus_ - kPageRows;
    if (Pad::IsKeyPressed(Pad::KEY_PAGEDOWN)) next = focus_ + kPageRows;
    if (Pad::IsKeyPressed(Pad::KEY_HOME)) next = 0;
    if (Pad::IsKeyPressed(Pad::KEY_END)) next = last;
    // For an empty list last is -1, and std::clamp may not get an upper bound below its lower one.
    next = std::clamp(next, 0, std::max(last, 0));
    if (last >= 0 && next != focus_) {
        PlaySysSound(SYSSE_MOVE, 1);
        ChangeFocus(next);
        return;
    }
    if (const int notches = Pad::GetWheelDelta()) {
        velocity_ = 0;
        ScrollTo(scroll_.GetTargetPos() - static_cast<float>(notches) * kPitch);
    }
}

// A new touch stops a fling. The column scrolls even where no row was hit, so pressed_ can be -1
// inside AREA_LIST, and the press and tap handlers test both.
bool WordList::OnBegin(GestureRecognizer*, int x, int y) {
    pressed_ = -1;
    velocity_ = 0;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (fx >= kBackLeft && fx < kBackLeft + kBackSize && fy >= kBackTop && fy < kBackTop + kBackSize) {
        area_ = AREA_BACK;
    } else if (fx < kListRight && fy >= kListTop && fy < kListTop + kListHeight) {
        area_ = AREA_LIST;
        pressed_ = GetTouchRow(x, y);
    } else {
        area_ = AREA_NONE;
    }
    return true;
}

void WordList::OnEnd(GestureRecognizer*) {
    pressed_ = -1;
    area_ = AREA_NONE;
}

void WordList::OnShowPress(GestureRecognizer*, int, int) {
    if (area_ == AREA_BACK) {
        backPress_.Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    } else if (area_ == AREA_LIST && pressed_ >= 0) {
        ChangeFocus(pressed_);
    }
}

// Decide works on focus_, so the touched row has to get the focus first.
void WordList::OnTap(GestureRecognizer*, int, int) {
    if (area_ == AREA_BACK) {
        PlaySysSound(SYSSE_DECIDE, 1);
        backPress_.Reset(1);
        backPress_.Start(0, kPressRate, Mover::FLAG_RATE);
        Close();
    } else if (area_ == AREA_LIST && pressed_ >= 0) {
        ChangeFocus(pressed_);
        Decide();
    }
}

void WordList::OnLongPress(GestureRecognizer*, int, int) {}

// A move from y 500 to 480 scrolls the list 20 units on. Once moved, the touch is no press any
// more: clearing area_ or pressed_ keeps it from closing the list or opening a word.
void WordList::OnScroll(GestureRecognizer*, int, int y0, int, int y1) {
    if (area_ == AREA_BACK) {
        backPress_.Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
        area_ = AREA_NONE;
    } else if (area_ == AREA_LIST) {
        ScrollTo(GetScroll() + static_cast<float>(y0 - y1));
        pressed_ = -1;
    }
}

void WordList::OnFling(GestureRecognizer*, int, int vy) {
    if (area_ == AREA_LIST) velocity_ = static_cast<float>(vy);
}

void WordList::OnCancel(GestureRecognizer*) {
    backPress_.Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

// ---- Frame ------------------------------------------------------------------------------------

void WordList::Update(float frames) {
    pool_.Update(frames);
    if (velocity_ != 0) {
        const float range = ScrollRange(GetEntryCount());
        const float before = GetScroll();
        // A downward fling has a positive velocity and so goes towards the top of the list. The
        // decay is raised to the frames passed: 20 falls to 19 after one frame and to 18.05 after
        // two.
        ScrollTo(before - velocity_);
        velocity_ *= std::pow(kFlingDecay, frames);
        // Stopped by an end of the list, or too slow to see.
        if (GetScroll() == before || std::abs(velocity_) < 0.05f || GetScroll() <= 0 || GetScroll() >= range)
            velocity_ = 0;
    }
    scroll_.Update(frames);
    backPress_.Update(frames);
    for (Entry& entry : entries_) {
        entry.press.Update(frames);
        entry.fresh.Update(frames);
    }
    ScrollBar::Info info;
    info.position = GetScroll();
    info.view = kListHeight;
    info.total = std::max(kListHeight, static_cast<float>(GetEntryCount()) * kPitch - kLastGap);
    scrollBar_.SetInfo(info);
}

// At opening_ 0.25 the list is drawn 1440 units to the right, at 1 in place. The rows come before
// the window, the caption and the bottom band, which therefore cover them where they meet. The
// matrix is set again after text has been drawn, and ends as the plain projection so that the
// pool's tasks are not shifted.
void WordList::Render() {
    if (atlas_ && opening_ > 0) {
        DisableDepthStencil();
        const Matrix shift = Matrix::Translation(kScreenWidth - opening_ * kScreenWidth, 0, 0);
        const Matrix projection = ScreenProjection();
        const Matrix wvp = shift.Mul(projection);
        Shaders::SetWVP(wvp);
        auto sprite = [this](const char* name) { return atlas_->GetTextureByName(name); };
        DrawSprite(sprite("bg"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_OPAQUE);
        RenderList(shift, projection);
        Shaders::SetWVP(wvp);
        DrawSprite(sprite("window"), kWindow, UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        title_.Render(shift, Size(1920, 1080));
        description_.Render(shift, Size(1920, 1080));
        Shaders::SetWVP(wvp);
        DrawSprite(sprite("caption"), Rect(0, 0, 1920, 160), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        if (IsCompleted())
            DrawSprite(sprite("completed"), kCompleted, UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        DrawBlendedSprite(sprite("back"), sprite("back_flash"),
                          Rect(kBackLeft, kBackTop, kBackSize, kBackSize), UVRect{}, 0xFFFFFFFF,
                          backPress_.GetCurrentPos() * 0.5f, Shaders::BLEND_ALPHA);
        DrawSprite(sprite("obi"), Rect(0, 984, 1920, 96), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        // Nothing to scroll, nothing to show where the list is.
        if (IsScrollBarShown()) scrollBar_.RenderWithWVP(wvp);
        Shaders::SetWVP(projection);
    }
    pool_.Render();
}

// Rows are laid out from 0 downwards and the matrices add the scroll. Sprites need the matrix with
// the projection in it, while the labels are given the one without it and the screen size.
void WordList::RenderList(const Matrix& shift, const Matrix& projection) {
    const Matrix wvp = shift.Mul(projection);
    ListClip clip(Rect(0, kListTop, 1920, kListHeight));
    const float offset = kListTop - GetScroll();
    const Matrix list = Matrix::Translation(0, offset, 0).Mul(shift);
    Shaders::SetWVP(Matrix::Translation(0, offset, 0).Mul(wvp));
    const unsigned separator = atlas_->GetTextureByName("separator");
    const unsigned mark = atlas_->GetTextureByName("new");
    const unsigned cursor = atlas_->GetTextureByName("cur");
    const unsigned flash = atlas_->GetTextureByName("flash");
    for (int row = 0; row < GetEntryCount(); ++row) {
        const float top = static_cast<float>(row) * kPitch;
        // The test above the window uses the whole pitch, so a row stays while its separator may
        // still show. At scroll 300, row 2 ends at 167 and is skipped, and rows 3 to 11 are drawn.
        if (top + offset + kPitch < kListTop || top + offset >= kListTop + kListHeight) continue;
        Entry& entry = entries_[static_cast<size_t>(row)];
        DrawSprite(separator, Rect(kRowLeft - 10, top + kRowHeight, kRowWidth + 20, kLastGap), UVRect{},
                   0xFFFFFFFF, Shaders::BLEND_ALPHA);
        const float fresh = entry.fresh.GetCurrentPos();
        if (fresh > 0) {
            DrawSprite(mark, Rect(48, top + 18, 52, 52), UVRect{}, AlphaColor(fresh), Shaders::BLEND_ALPHA);
        }
        if (row == focus_) {
            DrawSprite(cursor, Rect(kRowLeft, top, kListRight - kRowLeft, kRowHeight), UVRect{}, 0xFFFFFFFF,
                       Shaders::BLEND_ALPHA);
        }
        const float press = entry.press.GetCurrentPos();
        if (press > 0) {
            DrawSprite(flash, Rect(kRowLeft, top, kListRight - kRowLeft, kRowHeight), UVRect{},
                       AlphaColor(press * 0.5f), Shaders::BLEND_ALPHA);
        }
        entry.label.SetLocation(Point(kRowLeft + 24, top + kRowHeight / 2));
        entry.label.Render(list, Size(1920, 1080));
        Shaders::SetWVP(Matrix::Translation(0, offset, 0).Mul(wvp));
    }
}

std::unique_ptr<Task> CreateWordList(std::function<void(int)> callback) {
    return std::make_unique<WordList>(std::move(callback));
}

}  // namespace rinto
