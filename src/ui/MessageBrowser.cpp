/*
 * Replays the story's script to rebuild its log and shows it as a scrolling list, from which an
 * entry's voice can be played or the story resumed at that entry. A worker thread fills pages_,
 * measures the entries outwards from the current one and publishes the finished range in shared_
 * under mutex_. Prepare() copies that to view_ once a frame, and the drawing and input code reads
 * pages_ only inside view_.first to view_.end. Input moves focus_ and scroll_ together, Render()
 * builds glyph strings for the entries on screen, and Close() slides the list out before it
 * reports or jumps.
 */
#include "ui/MessageBrowser.h"

#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "adv/ADV.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "base/SJIS.h"
#include "base/UTF.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/FrameStats.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "storage/ThreadCleaner.h"
#include "ui/AlertDialog.h"
#include "ui/MessageBrowserFirst.h"
#include "ui/MessageBrowserLayouter.h"
#include "ui/MessageBrowserLogBuilder.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

constexpr const char* kJumpQuestion = "シーンジャンプを実行します。@rよろしいですか？";
constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
// The list band a touch may scroll, and the part of an entry that takes taps.
constexpr float kListLeft = 128;
constexpr float kListRight = 1792;
constexpr float kTouchMargin = 16;
constexpr float kActionMargin = 32;
// The text of an entry starts at this x, each character a further kCharShift to the right.
constexpr float kTextLeft = 158;
constexpr float kCharShift = 8;
constexpr float kGlyphGrow = 2;
constexpr float kOutlinePixels = 1.5f;
constexpr float kOutlineShift = 1.2f;
// The back button, as drawn once open.
constexpr float kBackLeft = 1744, kBackTop = 28, kBackRight = 1856, kBackBottom = 140;
constexpr float kBackRate = 0.2f;
constexpr float kCaptionHeight = 160;
constexpr float kBandHeight = 96;
constexpr float kScrollBarX = 1824;
// Drags within this many degrees of the horizontal do not scroll.
constexpr float kFlatDragDegrees = 30;
constexpr float kFlingDecay = 0.95f;
// A fling slower than this (pixels a frame) has stopped.
constexpr float kFlingRest = 0.5f;
constexpr int kWorkerNice = 10;

// Splits 0xAARRGGBB into the r, g, b, a order of the uniform: 0xFFB45A64 gives 180/255, 90/255,
// 100/255 and 1.
void SetUniformColor(int location, u32 argb) {
    glUniform4f(location, static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                static_cast<float>(argb >> 24) / 255.0f);
}

std::string ToUTF8(const char* sjis) {
    return UTF::ToUTF8(SJIS::ToUTF16(sjis ? sjis : ""));
}

}  // namespace

// Speaker colours as 0xAARRGGBB, indexed in BuildString() by the icon number of the layouter.
const u32 MessageBrowser::kNameColors[10] = {0xFFB45A64, 0xFF9B965F, 0xFFC89669, 0xFFD76E55, 0xFF5F918C,
                                             0xFFAA8CBA, 0xFFCDF0F0, 0xFFB9B9B9, 0xFFAAB4FF, 0xFFFFCD28};

MessageBrowser::MessageBrowser(const Callback& callback, const GameData& data, JumpHandler jump)
    : recognizer_(this),
      callback_(callback),
      jumpHandler_(std::move(jump)),
      data_(data),
      font_(g_sysFont.get()),
      script_(g_script.get()) {
    // The worker must not read the save data: what it needs is copied now.
    pronouner_.KeepNames();
    if (g_saveData) system_ = g_saveData->system;
    // This layouter serves BuildString() on the GL thread; the worker makes its own in LayOut(),
    // so the two do not share one.
    layouter_ = std::make_unique<Layouter>(font_, script_, pronouner_.GetName(1));
    scrollBar_.SetLength(kViewHeight, 1);
    scrollBar_.SetType(1);
    scrollBar_.SetLocation(Point(kScrollBarX, kViewTop));
    pages_.reserve(kReservedEntries);
    pool_.AddTask(std::make_unique<First>(this));
    // Started last, since the thread at once uses pages_, data_, system_ and the names kept above.
    worker_ = std::thread([this] { ThreadMain(); });
}

// The worker uses this object's members, so it has to be joined before they go. Clearing running_
// makes the replay stop early and LayOut() return at its next entry, which keeps the join short.
// Destroying a std::thread that is still joinable would end the program.
MessageBrowser::~MessageBrowser() {
    running_.store(false, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
    strings_.clear();
}

// Runs the replay on the calling thread with no page list to fill, just to learn whether it yields
// an entry. A spent budget is only logged: the answer still rests on the entry count.
bool MessageBrowser::Check(const GameData& data) {
    if (!g_script) return false;
    LogBuilder builder(nullptr, data, g_saveData ? g_saveData->system : SystemData());
    Scripter scripter(&builder, g_script.get(), data.selector, data.seed);
    if (builder.Run(scripter, kCheckBudget, 1, nullptr) == LogBuilder::END_BUDGET) {
        host::Log("MessageBrowser : no entry within %llu instructions; nothing to show",
                  static_cast<unsigned long long>(kCheckBudget));
    }
    return builder.GetEntryCount() > 0;
}

// Turns a page's Shift-JIS strings into the UTF-8 markup to lay out. A choice with prompt P and
// item "Go#x" becomes "@r《P》@rGo"; a chapter joins its two strings with a space, unless the second
// is empty. Null strings count as empty.
std::string MessageBrowser::MakeString(const PageInfo& page) {
    switch (page.type) {
        case TYPE_MESSAGE:
            return ToUTF8(page.text);
        case TYPE_CHOICE: {
            // The item's attributes after '#' are not shown.
            std::string item = ToUTF8(page.text);
            // Without a '#', find() gives npos and substr() keeps the whole item. In UTF-8 that
            // byte is not part of a longer character, so the cut cannot split one.
            item = item.substr(0, item.find('#'));
            return "@r《" + ToUTF8(page.prompt) + "》@r" + item;
        }
        case TYPE_CHAPTER: {
            std::string text = "@r" + ToUTF8(page.prompt);
            const std::string second = ToUTF8(page.text);
            if (!second.empty()) text += " " + second;
            return text;
        }
        default:
            return std::string();
    }
}

// ---- Worker ----------------------------------------------------------------------------------

void MessageBrowser::ThreadMain() {
    ThreadCleaner cleaner;
    // The frame rate comes first. Linux lowers only the calling thread.
    errno = 0;
    // nice() may return -1 as a valid new value, so only errno, cleared beforehand, tells a
    // failure.
    if (nice(kWorkerNice) == -1 && errno != 0) host::Log("MessageBrowser : the worker keeps its priority");
    if (Replay()) {
        int current = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            current = shared_.current;
        }
        LayOut(current);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reached after an aborted replay as well, so view_ learns in either case that the worker
        // has finished.
        shared_.running = false;
    }
    busy_.Release();
}

// Runs the script from the saved selector and seed and lets the builder fill pages_. Returns false
// only when running_ was cleared meanwhile; a spent budget or a full list is logged and the
// entries gathered so far are still shown.
bool MessageBrowser::Replay() {
    // Without a script pages_ stays empty, and LayOut() ends as soon as it has run off both ends.
    if (!script_) return true;
    LogBuilder builder(&pages_, data_, system_);
    Scripter scripter(&builder, script_, data_.selector, data_.seed);
    const LogBuilder::END end = builder.Run(scripter, kReplayBudget, 0, &running_);
    if (end == LogBuilder::END_ABORTED) return false;
    if (end == LogBuilder::END_BUDGET || end == LogBuilder::END_FULL) {
        host::Log("MessageBrowser : the replay stopped at position %d (%s); the log ends there",
                  builder.GetPosition(),
                  end == LogBuilder::END_FULL ? "too many entries" : "instruction budget");
    }
    if (builder.GetClampedCursors() > 0) {
        host::Log("MessageBrowser : %d choices of the history were past the shown items",
                  builder.GetClampedCursors());
    }
    // Written before any entry is published. The GL thread touches data_ only for a jump, which
    // needs a published entry, so the two do not meet here.
    data_ = builder.TakeGameData();
    const int count = static_cast<int>(pages_.size());
    // The current entry is the last one when the story recorded past its target.
    const int current = std::clamp(builder.GetCurrent(), 0, std::max(count - 1, 0));
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty range placed at the current entry: LayOut() widens it by one index at a time on
    // either side, so first to end stays without gaps.
    shared_.first = shared_.end = current;
    shared_.current = current;
    shared_.count = count;
    shared_.replayed = true;
    return true;
}

// Measures the current entry first and then its neighbours in turn, so that the part shown on
// opening is ready before the rest of a long log. Once one end is passed, its turns are skipped
// until the other end is passed too.
void MessageBrowser::LayOut(int current) {
    Layouter layouter(font_, script_, pronouner_.GetName(1));
    const int count = static_cast<int>(pages_.size());
    bool topDone = false;
    bool bottomDone = false;
    // current, current - 1, current + 1, current - 2, ...
    for (int k = 0; !(topDone && bottomDone); ++k) {
        const int i = k == 0 ? current : (k % 2 != 0 ? current - (k + 1) / 2 : current + k / 2);
        if (i < 0) {
            topDone = true;
            continue;
        }
        if (i >= count) {
            bottomDone = true;
            continue;
        }
        PageInfo& page = pages_[static_cast<size_t>(i)];
        // The slow measuring works on a copy and outside the lock, so Prepare() does not wait for
        // it. Only the results are written back under the lock, together with the range that makes
        // them visible; an entry is not written again after that.
        PageInfo measured = page;
        const int height = layouter.Measure(measured, &pronouner_);
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_.load(std::memory_order_relaxed)) {
            host::Log("MessageBrowser : closed while laying out (%d of %d entries)", shared_.LaidOut(),
                      count);
            return;
        }
        page.voices = measured.voices;
        page.height = height;
        if (i < current) {
            // Entries above are stacked upwards, so y can become negative. Were kOverlap 32 and
            // top 0, an entry 200 high would start at -168 and end at 32, reaching 32 into the one
            // below it.
            shared_.top += kOverlap - height;
            page.y = shared_.top;
            shared_.first = i;
        } else {
            // Downwards each entry after the current one starts kOverlap above the last bottom:
            // were that 32, a bottom of 200 and a height of 150 would give y 168 and a new bottom
            // of 318.
            page.y = i == current ? shared_.bottom : shared_.bottom - kOverlap;
            shared_.bottom = page.y + height;
            shared_.end = i + 1;
        }
    }
}

// ---- Frame -----------------------------------------------------------------------------------

void MessageBrowser::Prepare() {
    pool_.Prepare();
    mainPool_.Prepare();
    // The frame's one look at what the worker has laid out.
    std::lock_guard<std::mutex> lock(mutex_);
    // The rest of the frame works on this copy, so that the range and the extents stay the same
    // from input to drawing while the worker goes on publishing.
    view_ = shared_;
}

// pool_ is asked first, so a dialog there gets the input before the list in mainPool_ does.
// Returning false leaves none for the tasks behind.
bool MessageBrowser::UI(bool active) {
    mainPool_.UI(pool_.UI(active));
    return false;
}

void MessageBrowser::Update(float frames) {
    pool_.Update(frames);
    mainPool_.Update(frames);
    if (fling_ != 0.0f) {
        // fling_ is in pixels of finger movement, hence subtracted: a downward flick shows earlier
        // entries. At one frame per update a fling of 20 falls below kFlingRest after 72 updates,
        // since 20 * 0.95^72 is about 0.498.
        MoveFocus(SaturateY(GetScroll() - fling_));
        fling_ *= std::pow(kFlingDecay, frames);
        if (std::fabs(fling_) < kFlingRest) fling_ = 0.0f;
    }
    if (atlas_) {
        ScrollBar::Info info;
        info.position = GetScroll();
        // A list shorter than the view reports its own height as the visible part. The minimum is
        // passed as well because the list's top need not be 0.
        info.view = std::min(kViewHeight, static_cast<float>(view_.bottom - view_.top));
        info.minimum = static_cast<float>(view_.top);
        info.total = static_cast<float>(view_.bottom);
        scrollBar_.SetInfo(info);
    }
    scroll_.Update(frames);
    voice_.Update(frames);
    backHighlight_.Update(frames);
    if (g_bgmPlayer) {
        // Set anew on each update, so the music returns to full volume by itself once the voice
        // ends or ducking is switched off.
        const bool duck = g_saveData && g_saveData->config.voiceDucking && voice_.IsPlaying();
        g_bgmPlayer->Mute(duck ? 0.5f : 1.0f);
    }
}

// Slides the browser in and only then adds Main(), so the list takes no touch, wheel or key while
// it is still moving. The task ends itself by returning false.
void MessageBrowser::Start() {
    pool_.AddTask(std::make_unique<UpdateTask>([this](float frames) {
        open_ = std::min(1.0f, open_ + kOpenRate * frames);
        if (open_ < 1.0f) return true;
        mainPool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
        return false;
    }));
}

// Ends in two steps, each a task of pool_: first the back button's highlight is left to finish,
// then open_ runs down to 0. A normal close calls callback_(0) before the slide and callback_(1)
// after it; a jump calls neither and hands data_ on instead. closing_ makes a second call do
// nothing.
void MessageBrowser::Close() {
    if (closing_) return;
    closing_ = true;
    voice_.Stop();
    pool_.AddTask(std::make_unique<UpdateTask>([this](float) {
        if (backHighlight_.IsMoving()) return true;
        if (!jump_ && callback_) callback_(0);
        pool_.AddTask(std::make_unique<UpdateTask>([this](float frames) {
            open_ = std::max(0.0f, open_ - kOpenRate * frames);
            if (open_ > 0.0f) return true;
            closed_ = true;
            // jump_ is read here, at the end of the slide. Without a handler of its own, the jump
            // replaces the scene with a new ADV started from data_.
            if (!jump_) {
                if (callback_) callback_(1);
            } else if (jumpHandler_) {
                jumpHandler_(data_);
            } else {
                ChangeScene(CreateADV(data_));
            }
            return false;
        }));
        return false;
    }));
}

// Gives up without a slide, but makes the same two calls in the same order as a normal close, so
// the caller's steps for 0 and 1 both run.
void MessageBrowser::Abandon() {
    PlaySysSound(SYSSE_ERROR, 1);
    closing_ = true;
    closed_ = true;
    if (callback_) {
        callback_(0);
        callback_(1);
    }
}

// ---- Geometry --------------------------------------------------------------------------------

float MessageBrowser::EntryBottom(int index) const {
    const PageInfo& page = pages_[static_cast<size_t>(index)];
    return static_cast<float>(page.y + page.height);
}

// Limits a scroll position to the list as laid out so far. The upper bound is raised to top
// because std::clamp must not get a maximum below its minimum: with top -300, bottom 200 and a
// view 800 high, bottom - 800 would be -600, and both bounds become -300.
float MessageBrowser::SaturateY(float v) const {
    const float top = static_cast<float>(view_.top);
    return std::clamp(v, top, std::max(static_cast<float>(view_.bottom) - kViewHeight, top));
}

// The scroll position that shows the entry with the least movement from s. Were the view 800 high
// and s 100, an entry from 50 to 250 gives 50, one from 300 to 500 leaves 100, and one from 850 to
// 1000 gives 200, where its bottom meets the view's.
float MessageBrowser::CalcY(int index, float s) const {
    const float top = static_cast<float>(view_.top);
    const float t = EntryTop(index);
    const float b = EntryBottom(index);
    // Tested first, so an entry taller than the view whose top lies above it is aligned by its
    // top.
    if (t < s) return std::max(t, top);
    if (b - s <= kViewHeight) return s;
    return std::min(b - kViewHeight, std::max(static_cast<float>(view_.bottom) - kViewHeight, top));
}

// Scrolls to v at once and drags the focus along so that it stays in view. With tops at 0, 150 and
// 300, a v of 100 takes the focus from the first entry to the second. v is not limited here:
// callers pass it through SaturateY().
void MessageBrowser::MoveFocus(float v) {
    if (view_.LaidOut() > 0) {
        // Down while the focus's top is above the view, up while it sticks out below it.
        int f = std::clamp(focus_, view_.first, view_.end - 1);
        if (EntryTop(f) < v) {
            while (f + 1 < view_.end && EntryTop(f) < v) ++f;
        } else {
            while (f - 1 >= view_.first && EntryTop(f) >= v && EntryBottom(f) > v + kViewHeight) --f;
        }
        focus_ = f;
    }
    scroll_.Reset(v);
}

// The focus changes at once, while the scroll follows over kFocusFrames. Code that runs right
// after this call therefore already sees the new focus_. An index not laid out yet is ignored.
void MessageBrowser::ChangeFocus(int index) {
    if (index < view_.first || index >= view_.end) return;
    focus_ = index;
    scroll_.Start(CalcY(index, GetScroll()), kFocusFrames, Mover::FLAG_INTERRUPT);
}

// Walks from the focus towards the touched position instead of searching the whole list. Entries
// count without 16 pixels at either end: one from 100 to 300 is hit from 116 up to, but not
// including, 284. Gives -1 when the walk leaves the laid-out range.
int MessageBrowser::GetTouchItem(int y) const {
    const float at = static_cast<float>(y) + GetScroll() - kViewTop;
    int i = focus_;
    while (i >= view_.first && i < view_.end) {
        if (at < EntryTop(i) + kTouchMargin) {
            --i;
        } else if (at >= EntryBottom(i) - kTouchMargin) {
            ++i;
        } else {
            return i;
        }
    }
    return -1;
}

// Tells whether a point lies in the focused entry's text area (0) or not (-1). The margin is 32
// here and 16 in GetTouchItem(), so a tap near an entry's edge may select it without asking for
// the jump.
int MessageBrowser::GetAction(int x, int y) const {
    if (focus_ < view_.first || focus_ >= view_.end) return -1;
    const float at = static_cast<float>(y) + GetScroll() - kViewTop;
    const float fx = static_cast<float>(x);
    const bool inText = at >= EntryTop(focus_) + kActionMargin && at < EntryBottom(focus_) - kActionMargin;
    return inText && fx >= kListLeft && fx < kListRight ? 0 : -1;
}

// Binary search over the laid-out entries. The screen starts kViewTop above the view, so entries
// sliding under the caption count too. With tops 0, 150, 300 and 450 and the screen's top at 200
// the search ends at index 2 and the answer is 1.
int MessageBrowser::FindFirstDrawn(float s) const {
    const float screenTop = s - kViewTop;
    int low = view_.first;
    int high = view_.end;
    // Tops grow with the index: the first entry whose top is at or below the screen's top.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (EntryTop(middle) < screenTop) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // The one before it may reach into the screen.
    return std::max(low - 1, view_.first);
}

// ---- Actions ---------------------------------------------------------------------------------

void MessageBrowser::PlayVoice() {
    if (focus_ < view_.first || focus_ >= view_.end) return;
    const PageInfo& page = pages_[static_cast<size_t>(focus_)];
    // The worker fills in voices when it measures the entry, so the value is valid for any entry
    // in view_'s range.
    if (page.type != TYPE_MESSAGE || page.voices == 0) return;
    voice_.Play(ToUTF8(page.text));
}

// Asks before jumping to the focused entry. Nothing changes until the answer reaches
// OnQuickLoad(), which reads focus_ again, so the focus must stay put while the dialog is open.
void MessageBrowser::QuickLoad() {
    if (focus_ < view_.first || focus_ >= view_.end) return;
    PlaySysSound(SYSSE_DECIDE, 1);
    dialogOpen_ = true;
    AlertDialogParam param;
    param.message = kJumpQuestion;
    param.SetYesNoButton(1);
    param.backdrop = Color(0, 0, 0, 0.5f);
    param.cancellable = 1;
    param.callback = [this](int phase, int button) { OnQuickLoad(phase, button); };
    pool_.AddTask(CreateAlertDialog(param));
}

// Acts on phase 1 only. Button 0 accepts the jump; any other answer just returns to the list.
void MessageBrowser::OnQuickLoad(int phase, int button) {
    if (phase != 1) return;
    dialogOpen_ = false;
    if (button != 0) return;
    jump_ = true;
    // data_ is by now what the replay handed back, and only its position is moved to the chosen
    // entry. jump_ and this have to be set before the slide started by Close() ends, when both are
    // read.
    data_.position = static_cast<u32>(pages_[static_cast<size_t>(focus_)].position);
    Close();
}

// ---- Input -----------------------------------------------------------------------------------

bool MessageBrowser::Main(bool& active) {
    if (!active) {
        // Drops a gesture in progress once something in front holds the input, so that it cannot
        // go on as a tap or a drag afterwards.
        recognizer_.Cancel();
        return !closing_;
    }
    const bool consumed = recognizer_.Update();
    if (!consumed) {
        ReadWheel();
        // Keys wait for the running scroll, so one focus move ends before the next begins. The
        // wheel does not wait: MoveFocus() sets the position outright.
        if (!scroll_.IsMoving()) ReadKeys();
    }
    active = false;
    return !closing_;
}

void MessageBrowser::ReadWheel() {
    const int notches = Pad::GetWheelDelta();
    if (notches == 0 || closing_) return;
    fling_ = 0.0f;
    // A positive delta scrolls towards earlier entries. The fling is cleared first, or Update()
    // would go on adding it to the new position.
    MoveFocus(SaturateY(GetScroll() - static_cast<float>(notches) * kWheelStep));
}

void MessageBrowser::ReadKeys() {
    // With nothing laid out, first equals end, and the clamp below would get an upper bound under
    // its lower one.
    if (closing_ || view_.LaidOut() == 0) return;
    int target = focus_;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) {
        target = focus_ - 1;
    } else if (Pad::IsKeyPressed(Pad::KEY_DOWN)) {
        target = focus_ + 1;
    } else if (Pad::IsKeyPressed(Pad::KEY_PAGEUP)) {
        target = focus_ - 4;
    } else if (Pad::IsKeyPressed(Pad::KEY_PAGEDOWN)) {
        target = focus_ + 4;
    } else if (Pad::IsKeyPressed(Pad::KEY_HOME)) {
        target = view_.first;
    } else if (Pad::IsKeyPressed(Pad::KEY_END)) {
        target = view_.end - 1;
    } else if (Pad::IsKeyPressed(Pad::KEY_TAB)) {
        // Looks for the next entry that is not a message, that is, a choice or a chapter. If there
        // is none, target stays at the focus and nothing moves.
        for (int i = focus_ + 1; i < view_.end; ++i) {
            if (pages_[static_cast<size_t>(i)].type != TYPE_MESSAGE) {
                target = i;
                break;
            }
        }
    }
    // A step past either end stops at the last entry there: with the focus at 2 and first at 0,
    // PAGEUP aims at -2 and lands on 0. At the end itself target equals focus_, so no sound plays
    // and the keys below are still looked at.
    target = std::clamp(target, view_.first, view_.end - 1);
    if (target != focus_) {
        PlaySysSound(SYSSE_MOVE, 1);
        fling_ = 0.0f;
        keysUsed_ = true;
        ChangeFocus(target);
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        voice_.Stop();
        Close();
    } else if (Pad::IsKeyPressed(Pad::KEY_VOICE)) {
        fling_ = 0.0f;
        PlayVoice();
    } else if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        // A fling left running would keep moving focus_ behind the dialog, and the jump would go
        // to another entry than the one chosen.
        fling_ = 0.0f;
        keysUsed_ = true;
        QuickLoad();
    }
}

bool MessageBrowser::OnBack(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return fx >= kBackLeft && fx < kBackRight && fy >= kBackTop && fy < kBackBottom;
}

void MessageBrowser::ReleaseBack() {
    backHighlight_.Abort();
    backHighlight_.Start(0, kBackRate, Mover::FLAG_RATE);
}

// Stops a running fling and notes what the finger came down on. The later callbacks go by
// pressTarget_ and pressedEntry_ rather than by where the finger is then. Touches in the list's
// rows but beside its columns can scroll, yet select no entry.
bool MessageBrowser::OnBegin(GestureRecognizer*, int x, int y) {
    fling_ = 0.0f;
    pressedEntry_ = -1;
    keysUsed_ = false;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (OnBack(x, y)) {
        pressTarget_ = PRESS_BACK;
    } else if (fy >= kViewTop && fy < kViewTop + kViewHeight) {
        pressTarget_ = PRESS_LIST;
        if (fx >= kListLeft && fx < kListRight) pressedEntry_ = GetTouchItem(y);
    } else {
        pressTarget_ = PRESS_NONE;
    }
    return true;
}

void MessageBrowser::OnEnd(GestureRecognizer*) {
    pressTarget_ = PRESS_LIST;
    pressedEntry_ = -1;
}

// A press that stays down shows its effect before the finger lifts: the back button lights up, or
// the entry takes the focus.
void MessageBrowser::OnShowPress(GestureRecognizer*, int, int) {
    if (pressTarget_ == PRESS_BACK) {
        backHighlight_.Abort();
        backHighlight_.Start(1, kBackRate, Mover::FLAG_RATE);
    } else if (pressTarget_ == PRESS_LIST && pressedEntry_ >= 0) {
        ChangeFocus(pressedEntry_);
    }
}

void MessageBrowser::OnTap(GestureRecognizer*, int x, int y) {
    if (pressTarget_ == PRESS_BACK) {
        PlaySysSound(SYSSE_DECIDE, 1);
        // Starting from full highlight makes even a quick tap flash. The movement has to be
        // started before Close(), whose first task waits for it to end.
        backHighlight_.Reset(1);
        backHighlight_.Start(0, kBackRate, Mover::FLAG_RATE);
        Close();
        return;
    }
    if (pressTarget_ != PRESS_LIST || pressedEntry_ < 0) return;
    // Must come before GetAction(), which tests the focused entry and not the pressed one.
    ChangeFocus(pressedEntry_);
    if (GetAction(x, y) == 0) QuickLoad();
}

void MessageBrowser::OnLongPress(GestureRecognizer*, int, int) {}

// True for directions within 30 degrees of left or right: (100, 50) is at about 26.6 degrees and
// flat, (100, 60) at about 31 and not. Leftward drags give angles near 180 or -180, hence the
// second test. No movement at all gives 0 and counts as flat.
bool MessageBrowser::IsFlat(int dx, int dy) {
    const float angle = std::atan2(static_cast<float>(dy), static_cast<float>(dx)) * 180.0f / 3.141592f;
    return std::fabs(angle) < kFlatDragDegrees || std::fabs(angle) > 180.0f - kFlatDragDegrees;
}

void MessageBrowser::OnScroll(GestureRecognizer*, int x0, int y0, int x1, int y1) {
    if (pressTarget_ != PRESS_LIST) {
        // Dragging off the back button gives it up for the rest of the gesture: the light fades,
        // and OnTap() finds no target.
        if (pressTarget_ == PRESS_BACK) ReleaseBack();
        pressTarget_ = PRESS_NONE;
        return;
    }
    if (IsFlat(x1 - x0, y1 - y0)) return;
    // The list follows the finger: from y 500 to 480 the scroll grows by 20. Forgetting the
    // pressed entry keeps a drag from ending as a selection.
    MoveFocus(SaturateY(GetScroll() + static_cast<float>(y0 - y1)));
    pressedEntry_ = -1;
}

void MessageBrowser::OnFling(GestureRecognizer*, int vx, int vy) {
    // A flick along the list's width scrolls no more than a drag there does.
    if (pressTarget_ != PRESS_LIST || IsFlat(vx, vy)) return;
    // Finger velocity, in the same direction as a drag; Update() subtracts it from the scroll.
    fling_ = static_cast<float>(vy);
    pressedEntry_ = -1;
}

void MessageBrowser::OnCancel(GestureRecognizer*) {}

// ---- Drawing ---------------------------------------------------------------------------------

const MessageBrowser::String* MessageBrowser::FindString(int index) const {
    for (const std::unique_ptr<String>& string : strings_) {
        if (string->index == index) return string.get();
    }
    return nullptr;
}

// Lays the entry out again and turns its characters into quads, outline samples and batch keys.
// The result is owned by strings_, and the returned pointer holds until DropStrings() removes that
// entry. Reads the page without the lock, which is right only for an index inside view_'s range,
// as the worker no longer writes those.
MessageBrowser::String* MessageBrowser::BuildString(int index) {
    auto string = std::make_unique<String>();
    string->index = index;
    const PageInfo& page = pages_[static_cast<size_t>(index)];
    layouter_->Lay(page, &pronouner_);
    const int icon = layouter_->GetSpeakerIcon();
    // Only a name line takes the speaker's colour; a body is never a name.
    const bool colorName = layouter_->HasName() && icon >= 0;
    const bool shifted = g_saveData && g_saveData->config.field8 == 1;
    std::vector<float> vertices;
    std::vector<GlyphBatches::Key> keys;
    for (const MessageTextLayouter::Command* command : layouter_->GetCommands()) {
        if (command->type != MessageTextLayouter::TYPE_CHAR) continue;
        const auto& c = static_cast<const MessageTextLayouter::Char&>(*command);
        Char ch;
        // Four vertices a character: the fourth one starts at vertex 12. Each character must
        // therefore add exactly one quad.
        ch.firstVertex = static_cast<int>(4 * string->chars.size());
        ch.color = colorName && c.line == 0 ? kNameColors[icon] : c.color;
        GlyphBatches::Key key;
        if (font_ && ch.glyph.Create(font_, c.code)) {
            const FontTexture::Glyph& glyph = *ch.glyph.Get();
            const bool drawn = GlyphVertexBuffer::AppendQuad(vertices, glyph, c.x + kCharShift, c.y, c.scaleX,
                                                             c.scale, kGlyphGrow, 0, 0);
            GlyphVertexBuffer::OutlineSamples(glyph, c.scaleX, c.scale, kOutlinePixels, &ch.dists[0][0]);
            // Converts the shift from pixels to texture units: with scaleX 2, width 24 and uExtent
            // 0.048, du is 1.2 / 2 * 0.048 / 24 = 0.0012. Sampling that much further up and left
            // makes the outline appear down and right.
            if (drawn && shifted) {
                // The outline lies behind the glyph, down and to the right.
                const float du = kOutlineShift / c.scaleX * glyph.uExtent / static_cast<float>(glyph.width);
                const float dv = kOutlineShift / c.scale * glyph.vExtent / static_cast<float>(glyph.height);
                for (auto& dist : ch.dists) {
                    dist[0] -= du;
                    dist[1] -= dv;
                }
            }
            if (drawn) key = GlyphBatches::Key{glyph.texture, c.scaleX, c.scale};
        } else {
            // A character without a glyph still takes up an empty quad, or firstVertex of those
            // after it would point at the wrong vertices.
            GlyphVertexBuffer::AppendQuad(vertices, FontTexture::Glyph(), 0, 0, 0, 0, 0, 0, 0);
        }
        // Pushed for undrawn characters too, with a default key: RenderString() uses the batches'
        // character numbers as indices into chars.
        keys.push_back(key);
        string->chars.push_back(std::move(ch));
    }
    string->vertices.Create(vertices);
    string->batches.Build(keys);
    strings_.push_back(std::move(string));
    return strings_.back().get();
}

// Frees the glyph strings that lie wholly outside the given band; one that still touches it stays.
// With a band from 0 to 1080 an entry from -200 to -10 goes and one from -200 to 10 is kept.
void MessageBrowser::DropStrings(float bandTop, float bandBottom) {
    std::erase_if(strings_, [&](const std::unique_ptr<String>& string) {
        const int i = string->index;
        if (i < view_.first || i >= view_.end) return true;
        return EntryBottom(i) < bandTop || EntryTop(i) > bandBottom;
    });
}

// Draws all outlines first and the glyphs after them, so that no outline covers a neighbouring
// glyph. Colours are uniforms, so the second pass runs once for each colour in the entry.
void MessageBrowser::RenderString(String& string, const Matrix& wvp) {
    if (!string.vertices) return;
    GlyphBatches& batches = string.batches;
    const std::vector<Char>& chars = string.chars;
    glBindBuffer(GL_ARRAY_BUFFER, string.vertices.GetBuffer());
    // The indices come from client memory. With an element buffer bound, glDrawElements would take
    // their address for an offset into it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    Shaders::SetBlend(Shaders::BLEND_ALPHA);
    auto drawGroups = [&](bool border) {
        const int dists = Shaders::GetUniformLocation(Shaders::UNIFORM_DISTS);
        for (const GlyphBatches::Group& group : batches.GetGroups()) {
            if (group.indexCount == 0) continue;
            // One set of outline samples serves the whole group, taken from its first character.
            // This relies on characters with the same texture and scales having the same samples.
            if (border) glUniform4fv(dists, 4, &chars[static_cast<size_t>(group.firstChar)].dists[0][0]);
            Shaders::SetTexture2D(0, group.texture);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(group.indexCount), GL_UNSIGNED_SHORT,
                           batches.GetIndices(group));
            // Six indices make a quad of four vertices, so 60 indices count as 40 vertices.
            host::FrameStats::AddDraw(1, static_cast<uint32_t>(group.indexCount / 6 * 4));
        }
    };
    auto drawEach = [&](bool border, u32 color) {
        const int dists = Shaders::GetUniformLocation(Shaders::UNIFORM_DISTS);
        for (const Char& c : chars) {
            if (!c.glyph || c.glyph->texture == 0 || (!border && c.color != color)) continue;
            if (border) glUniform4fv(dists, 4, &c.dists[0][0]);
            Shaders::SetTexture2D(0, c.glyph->texture);
            glDrawArrays(GL_TRIANGLE_STRIP, c.firstVertex, 4);
            host::FrameStats::AddDraw(1, 4);
        }
    };
    // The outline, opaque black, under every character.
    Shaders::SetShaderAndWVP(Shaders::SHADER_FONT_BORDER, wvp);
    // Needed again after each change of shader, and while the string's vertex buffer is bound: the
    // null pointer then means the start of that buffer.
    Shaders::SetVertexArray(nullptr);
    SetUniformColor(Shaders::GetUniformLocation(Shaders::UNIFORM_BORDER_COLOR), 0xFF000000);
    if (batches.IsBatched()) {
        batches.Gather([](size_t) { return true; });
        drawGroups(true);
    } else {
        drawEach(true, 0);
    }
    // The glyphs, one colour at a time (a name line has its own).
    Shaders::SetShaderAndWVP(Shaders::SHADER_FONT, wvp);
    Shaders::SetVertexArray(nullptr);
    std::vector<u32> colors;
    // The distinct colours in order of appearance: usually one, or two where a coloured name
    // precedes the body.
    for (const Char& c : chars) {
        if (std::find(colors.begin(), colors.end(), c.color) == colors.end()) colors.push_back(c.color);
    }
    for (const u32 color : colors) {
        SetUniformColor(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR1), color);
        SetUniformColor(Shaders::GetUniformLocation(Shaders::UNIFORM_COLOR2), color);
        if (batches.IsBatched()) {
            batches.Gather([&](size_t i) { return chars[i].color == color; });
            drawGroups(false);
        } else {
            drawEach(false, color);
        }
    }
    // Left bound, the buffer would turn the client pointers of later draws into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MessageBrowser::RenderCursor(const Matrix& list, float s) const {
    if (!IsCursorShown() || focus_ < view_.first || focus_ >= view_.end) return;
    const unsigned texture = atlas_->GetTextureByName("cursor");
    const float top = kViewTop + EntryTop(focus_) - s + kTouchMargin;
    const float bottom = kViewTop + EntryBottom(focus_) - s - kTouchMargin;
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, list);
    // The left 20 pixels take the first sixteenth of the texture, and the second sprite stretches
    // the rest from x 148 to 1772, so the left edge keeps its shape.
    DrawSprite(texture, Rect(128, top, 20, bottom - top), UVRect{0, 0, 0.0625f, 1}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
    DrawSprite(texture, Rect(148, top, 1624, bottom - top), UVRect{0.0625f, 0, 1, 1}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
}

void MessageBrowser::RenderLines(const Matrix& list, const std::vector<int>& visible, float s) const {
    const unsigned texture = atlas_->GetTextureByName("line");
    if (!texture) return;
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, list);
    // Three columns: the ends, 12 pixels wide, take a quarter of the texture each, and the middle
    // is stretched from 140 to 1780.
    const float xs[4] = {128, 140, 1780, 1792};
    const float us[4] = {0, 0.25f, 0.75f, 1};
    const float vs[2] = {0, 1};
    // Neighbours share a line: the bottom line of one is the top line of the next.
    float last = -1e9f;
    for (const int i : visible) {
        for (const float y :
             {kViewTop + EntryTop(i) - s + kTouchMargin, kViewTop + EntryBottom(i) - s - kTouchMargin}) {
            // The exact comparison works because entry edges are integers and Render() rounds s. A
            // line reaches 6 pixels to either side of y, so leaving out those 8 or more beyond the
            // screen cuts nothing visible.
            if (y == last || y < -8 || y >= kScreenHeight + 8) continue;
            last = y;
            const float ys[2] = {y - 6, y + 6};
            DrawSpriteGrid(texture, xs, us, 4, ys, vs, 2, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        }
    }
}

void MessageBrowser::RenderFrame() const {
    const float p = open_;
    Shaders::SetShaderAndWVP(Shaders::SHADER_SPRITE_TEX1, ScreenProjection());
    DrawSprite(atlas_->GetTextureByName("caption"),
               Rect(0, kCaptionHeight * p - kCaptionHeight, kScreenWidth, kCaptionHeight), UVRect{},
               0xFFFFFFFF, Shaders::BLEND_ALPHA);
    const float backTop = kCaptionHeight * p - kCaptionHeight + kBackTop;
    DrawBlendedSprite(atlas_->GetTextureByName("back"), atlas_->GetTextureByName("back_flash"),
                      Rect(kBackLeft, backTop, kBackRight - kBackLeft, kBackBottom - kBackTop), UVRect{},
                      0xFFFFFFFF, backHighlight_.GetCurrentPos() * 0.5f, Shaders::BLEND_ALPHA);
    DrawSprite(atlas_->GetTextureByName("obi"),
               Rect(0, kScreenHeight - kBandHeight * p, kScreenWidth, kBandHeight), UVRect{}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
}

// Draws from back to front: cursor, text, lines and scroll bar, then the caption and band, which
// hide entries that reach beyond the view, and pool_ last so that its dialog covers everything.
// Draws nothing until the atlas has come.
void MessageBrowser::Render() {
    if (!atlas_) return;
    DisableDepthStencil();
    const Matrix projection = ScreenProjection();
    // The list comes in from the right: at open_ 0.5 it is shifted by 960 pixels.
    const Matrix list = Matrix::Translation(kScreenWidth - kScreenWidth * open_, 0, 0).Mul(projection);
    // Whole pixels, so that the glyphs stay sharp while the list scrolls.
    const float s = std::round(GetScroll());
    const float bandTop = s - kViewTop;
    const float bandBottom = bandTop + kScreenHeight;
    std::vector<int> visible;
    if (view_.LaidOut() > 0) {
        // Dropping before building keeps strings_ down to about what the screen shows, however
        // long the log is.
        DropStrings(bandTop, bandBottom);
        for (int i = FindFirstDrawn(s); i < view_.end && EntryTop(i) - bandTop <= kScreenHeight; ++i)
            visible.push_back(i);
        RenderCursor(list, s);
        for (const int i : visible) {
            auto found =
                std::find_if(strings_.begin(), strings_.end(),
                             [i](const std::unique_ptr<String>& string) { return string->index == i; });
            String* string = found != strings_.end() ? found->get() : BuildString(i);
            const float y = kViewTop + EntryTop(i) - s + static_cast<float>(kOverlap);
            RenderString(*string, Matrix::Translation(kTextLeft, y, 0).Mul(list));
        }
        RenderLines(list, visible, s);
    }
    scrollBar_.RenderWithWVP(list);
    mainPool_.Render();
    RenderFrame();
    pool_.Render();
    // Puts back the plain screen projection, in place of the shifted ones used for the list.
    Shaders::SetWVP(projection);
}

std::unique_ptr<Task> CreateMessageBrowser(const MessageBrowser::Callback& callback, const GameData& data,
                                           MessageBrowser::JumpHandler jump) {
    // Gives null when the replay yields no entry, so the caller has to be ready for that.
    if (!MessageBrowser::Check(data)) return nullptr;
    return std::make_unique<MessageBrowser>(callback, data, std::move(jump));
}

}  // namespace rinto
