/*
 * Builds the settings list from a table and shows it as a scrolling page with a caption, two
 * buttons and sticky group titles. Each item gets a callback that writes its value straight into
 * the live save data, so a change holds at once; a copy made at construction only decides whether
 * leaving has to write a save. The task pool carries the flow: First, the slide-in begun by Start,
 * the input task running Main, then any dialog or save task, and the slide-out. Items, focus and
 * scrolling use list rows, which ListY derives from screen rows and RenderList turns back when
 * drawing.
 */
#include "ui/ConfigMenu.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/TouchEffect.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "sound/SystemSound.h"
#include "ui/AlertDialog.h"
#include "ui/ButtonMenuItem.h"
#include "ui/ConfigMenuFirst.h"
#include "ui/ConfigMenuItem.h"
#include "ui/SaveGame.h"
#include "ui/SliderMenuItem.h"
#include "ui/SpriteDraw.h"
#include "ui/SystemVoiceMenuItem.h"
#include "ui/VoiceMenuItem.h"

namespace rinto {
namespace {

enum KIND { KIND_SLIDER, KIND_ON_OFF, KIND_VOICES, KIND_SYSTEM_VOICE };

// The list, top to bottom: the group, the kind, the row of its name in sprite "left", the
// slider's caption style, and the field it writes (the voice switches write the voice mask).
struct ItemSpec {
    int group;
    KIND kind;
    int row;
    int style;
    // A pointer to a byte member of ConfigData, null for the voice switches. InitMenu must not
    // read or write through it for that kind.
    u8 ConfigData::*field;
};
// Items of one group must stand together, since InitMenu opens a new title whenever the group
// number changes. Too few rows for kItemCount would compile, but leave zeroed entries: sliders
// with a null field.
const ItemSpec kItems[ConfigMenu::kItemCount] = {
    {0, KIND_SLIDER, 0, 0, &ConfigData::systemVolume},
    {0, KIND_SLIDER, 1, 0, &ConfigData::bgmVolume},
    {0, KIND_SLIDER, 2, 0, &ConfigData::seVolume},
    {0, KIND_SLIDER, 3, 0, &ConfigData::voiceVolume},
    {0, KIND_ON_OFF, 4, 0, &ConfigData::voiceDucking},
    {0, KIND_ON_OFF, 5, 0, &ConfigData::keepVoice},
    {1, KIND_SLIDER, 8, 2, &ConfigData::textSpeed},
    {1, KIND_ON_OFF, 11, 0, &ConfigData::skipReadOnly},
    {1, KIND_ON_OFF, 9, 0, &ConfigData::colorRead},
    {1, KIND_SLIDER, 15, 1, &ConfigData::windowOpacity},
    {2, KIND_VOICES, 14, 0, nullptr},
    {2, KIND_SYSTEM_VOICE, 16, 0, &ConfigData::sysVoiceChar},
    {3, KIND_SLIDER, 10, 2, &ConfigData::autoSpeed},
    {3, KIND_ON_OFF, 17, 0, &ConfigData::touchEffect},
};

// The buttons in the caption, screen rows and columns once the menu is open.
constexpr int kButtonTop = 28;
constexpr int kButtonBottom = 140;
constexpr int kBackLeft = 1744;
constexpr int kBackRight = 1856;
constexpr int kDefaultLeft = 1424;
constexpr int kDefaultRight = 1712;

// Sprite "left": 18 rows of names, 80 each. Sprite "category": the four group titles, 64 rows
// apart, 60 high. Sprite "item": 16-row caps at both ends of 100.
constexpr float kLeftRows = 18;
constexpr float kCategoryRows = 256;
constexpr float kCategoryPitch = 64;
constexpr float kItemCap = 16;
constexpr float kItemCapShare = 0.16f;

// Callers ask again at each use and test for null instead of keeping the pointer.
ConfigData* Config() {
    return g_saveData ? &g_saveData->config : nullptr;
}

}  // namespace

// The copy in opening_ is taken before any item exists that could change the settings, so
// CloseWithSave compares against the state on entry.
ConfigMenu::ConfigMenu(Callback callback) : recognizer_(this), callback_(std::move(callback)) {
    if (const ConfigData* config = Config()) opening_ = *config;
    scrollBar_.SetLength(kViewHeight, 1);
    scrollBar_.SetType(0);
    scrollBar_.SetLocation(Point(1824, kViewTop));
    InitMenu();
    pool_.AddTask(std::make_unique<First>(this));
}

ConfigMenu::~ConfigMenu() = default;

// The atlas is stored first because the lookup reads it. A null atlas sets each sprite to 0, and
// Render then draws nothing.
void ConfigMenu::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
    const auto get = [this](const char* name) { return atlas_ ? atlas_->GetTextureByName(name) : 0u; };
    sprites_.line = get("line");
    sprites_.wall = get("wall");
    sprites_.category = get("category");
    sprites_.caption = get("caption");
    sprites_.obi = get("obi");
    sprites_.back = get("back");
    sprites_.backFlash = get("back_flash");
    sprites_.defaults = get("default");
    sprites_.defaultsFlash = get("default_flash");
    sprites_.item = get("item");
    sprites_.itemFocus = get("item_focus");
    sprites_.left = get("left");
    sprites_.slider = get("slider");
    sprites_.button = get("button");
    sprites_.buttonFlash = get("button_flash");
    sprites_.right = get("right");
    sprites_.voiceOn = get("voice_on");
    sprites_.voiceOff = get("voice_off");
    sprites_.voiceFlash = get("voice_flash");
    sprites_.sysVoice = get("sysvoice");
    sprites_.lr = get("lr");
    sprites_.lrFlash = get("lr_flash");
}

// ---- The list -------------------------------------------------------------------------------

void ConfigMenu::BeginGroup(int group) {
    // Leaves a gap of one title height after the previous group. The first group starts at row 0,
    // so its title lies above the list, in the band that RenderList opens for it.
    if (!headers_.empty()) nextTop_ = headers_.back().end + kTitleHeight;
    headers_.push_back(Header{group, nextTop_, nextTop_});
}

// InitMenu calls this before the first group too, when there is nothing to close. The call after
// its loop fixes the final list height.
void ConfigMenu::EndGroup() {
    if (headers_.empty()) return;
    headers_.back().end = nextTop_;
    listHeight_ = nextTop_;
}

void ConfigMenu::AddItem(std::unique_ptr<MenuItem> item) {
    nextTop_ += item->GetCY();
    items_.push_back(std::move(item));
}

// Rebuilds everything from the current settings, both at construction and after a reset to
// defaults. The focus index survives the rebuild, but pressed_ is dropped because it pointed into
// the old items.
void ConfigMenu::InitMenu() {
    items_.clear();
    headers_.clear();
    nextTop_ = 0;
    listHeight_ = 0;
    const ConfigData config = Config() ? *Config() : ConfigData();
    for (const ItemSpec& spec : kItems) {
        if (headers_.empty() || headers_.back().group != spec.group) {
            EndGroup();
            BeginGroup(spec.group);
        }
        // Read before AddItem, which moves nextTop_ past the new item.
        const int y = nextTop_;
        // The callback keeps the field, not a pointer to the settings, and looks the settings up
        // at each write. The touch effect also has to be switched here, as storing its value alone
        // would not change the running effect.
        const auto write = [field = spec.field](int value) {
            if (ConfigData* target = Config()) target->*field = static_cast<u8>(value);
            if (field == &ConfigData::touchEffect) SetTouchEffectEnabled(value != 0);
        };
        switch (spec.kind) {
            case KIND_SLIDER:
                AddItem(std::make_unique<SliderMenuItem>(this, y, spec.row, spec.style, config.*spec.field,
                                                         write));
                break;
            case KIND_ON_OFF:
                AddItem(std::make_unique<ButtonMenuItem>(
                    this, y, spec.row, std::vector<int>{ButtonMenuItem::kRowOff, ButtonMenuItem::kRowOn},
                    config.*spec.field, write));
                break;
            case KIND_VOICES:
                // The mask is 32 bits wide, so it cannot go through the byte-sized callback above.
                AddItem(std::make_unique<VoiceMenuItem>(this, y, spec.row, config.voiceMask, [](int mask) {
                    if (ConfigData* target = Config()) target->voiceMask = static_cast<u32>(mask);
                }));
                break;
            case KIND_SYSTEM_VOICE:
                AddItem(std::make_unique<SystemVoiceMenuItem>(this, y, spec.row, config.*spec.field, write));
                break;
        }
    }
    EndGroup();
    // Relies on a list that is not empty: with no items the upper bound would be -1, below the
    // lower one, and the index that follows would be invalid.
    focus_ = std::clamp(focus_, 0, static_cast<int>(items_.size()) - 1);
    pressed_ = -1;
    items_[static_cast<size_t>(focus_)]->FocusIn();
}

// A list 300 rows taller than the view scrolls from 0 to 300. The max keeps the clamp's bounds in
// order when the list is shorter than the view.
float ConfigMenu::SaturateY(float v) const {
    return std::clamp(v, 0.0f, static_cast<float>(std::max(listHeight_ - kViewHeight, 0)));
}

// Gives the nearest scroll position that shows the whole item: its top if it starts above the
// view, s unchanged if it fits, else its bottom at the view's lower edge. In an 800-row view at s
// = 0, an item on rows 1000 to 1100 gives 300.
int ConfigMenu::CalcY(int index, int s) const {
    const MenuItem& item = *items_[static_cast<size_t>(index)];
    const int t = item.GetY();
    const int h = item.GetCY();
    if (t < s) return std::max(t, 0);
    if (t + h - s <= kViewHeight) return s;
    return std::min(listHeight_ - kViewHeight, t + h - kViewHeight);
}

// Moves the focus and scrolls the list to it, whereas MoveFocus picks a focus to suit a given
// scroll. An index out of range is ignored; the index already focused still scrolls into view.
void ConfigMenu::ChangeFocus(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    if (index != focus_) {
        items_[static_cast<size_t>(focus_)]->FocusOut();
        focus_ = index;
        items_[static_cast<size_t>(focus_)]->FocusIn();
    }
    const float s = scroll_.GetCurrentPos();
    // The item is placed against a whole row, but the test below uses the exact position. At 12.4
    // with the item in view the target is 12, so a short glide settles the list on a whole row.
    const int target = CalcY(index, static_cast<int>(std::lround(s)));
    scroll_.Abort();
    // Already in place: no move, so the keys are not held up by a scroll that goes nowhere.
    if (static_cast<float>(target) != s) scroll_.Start(static_cast<float>(target), kFocusScrollFrames, 0);
}

// Keeps the focus inside the view that begins at row v, without scrolling. The first loop walks
// down past items that start above v, the second walks up from items that end below the view. With
// tops at 0, 100, 200 and 300 and v = 250, focus 0 becomes 3.
void ConfigMenu::MoveFocus(int v) {
    const int last = static_cast<int>(items_.size()) - 1;
    if (last < 0) return;
    const auto top = [this](int i) { return items_[static_cast<size_t>(i)]->GetY(); };
    const auto bottom = [this, &top](int i) { return top(i) + items_[static_cast<size_t>(i)]->GetCY(); };
    // An item is in view when it lies wholly inside rows v ... v + kViewHeight, edges included,
    // so the first and the last item keep the focus at the ends of the list.
    int next = focus_;
    while (next < last && top(next) < v) ++next;
    while (next > 0 && bottom(next) > v + kViewHeight && top(next - 1) >= v) --next;
    if (next == focus_) return;
    items_[static_cast<size_t>(focus_)]->FocusOut();
    focus_ = next;
    items_[static_cast<size_t>(focus_)]->FocusIn();
}

// Jumps without a glide, so a dragged list stays under the finger.
void ConfigMenu::ScrollTo(int v) {
    MoveFocus(v);
    scroll_.Reset(static_cast<float>(v));
}

// Undoes the translation used in RenderList: 10 rows below the view's top with the list scrolled
// by 200 is list row 210.
int ConfigMenu::ListY(int y) const {
    return y + static_cast<int>(std::lround(scroll_.GetCurrentPos())) - kViewTop;
}

int ConfigMenu::GetTouchMenu(int x, int y) const {
    if (y >= kButtonTop && y < kButtonBottom) {
        if (x >= kBackLeft && x < kBackRight) return TARGET_BACK;
        if (x >= kDefaultLeft && x < kDefaultRight) return TARGET_DEFAULT;
        // Between and beside the buttons: taken, and nothing happens.
        return TARGET_NONE;
    }
    if (y >= kViewTop && y < kViewBottom) return TARGET_LIST;
    return TARGET_NONE;
}

int ConfigMenu::GetTouchItem(int listY) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->Contains(listY)) return static_cast<int>(i);
    }
    return -1;
}

float ConfigMenu::GetButtonHighlight(int target) const {
    return (target == TARGET_BACK ? backHighlight_ : defaultHighlight_).GetCurrentPos();
}

void ConfigMenu::Light(Mover& highlight) {
    highlight.Start(1, kHighlightRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

// Starts from full brightness, so even a tap too quick for OnShowPress to light the button is
// seen. Release instead fades from whatever brightness is there.
void ConfigMenu::Flash(Mover& highlight) {
    highlight.Reset(1);
    highlight.Start(0, kHighlightRate, Mover::FLAG_RATE);
}

void ConfigMenu::Release(Mover& highlight) {
    highlight.Start(0, kHighlightRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

// ---- Opening and leaving --------------------------------------------------------------------

void ConfigMenu::Start() {
    // The task runs until its function returns false. The input task is added only when the
    // slide-in is complete, so no touch or key reaches the menu while it moves.
    pool_.AddTask(std::make_unique<UpdateTask>([this](float frames) {
        open_ += kOpenRate * frames;
        if (open_ < 1) return true;
        open_ = 1;
        mainRunning_ = true;
        pool_.AddTask(std::make_unique<UITask>([this](bool& active) {
            mainRunning_ = Main(active);
            return mainRunning_;
        }));
        return false;
    }));
}

// Setting closing_ makes Main return false, which ends the input task, and turns away a second
// call. The first update only reports phase 0; later ones slide the menu out and then report phase
// 1.
void ConfigMenu::Close() {
    if (closing_) return;
    closing_ = true;
    pool_.AddTask(std::make_unique<UpdateTask>([this, told = false](float frames) mutable {
        if (!told) {
            told = true;
            if (callback_) callback_(0);
            return true;
        }
        open_ -= kOpenRate * frames;
        if (open_ > 0) return true;
        open_ = 0;
        // Members are still written after this call, so the callback must not destroy the menu.
        if (callback_) callback_(1);
        closed_ = true;
        return false;
    }));
}

// Compares values, not whether something was touched: a setting changed and then put back closes
// without a save.
void ConfigMenu::CloseWithSave() {
    if (closing_ || saving_) return;
    const ConfigData* config = Config();
    if (!config || config->Compare(opening_) == 0) {
        Close();
        return;
    }
    SaveGame();
}

// Dereferences g_saveData, so it relies on the check in CloseWithSave. While saving_ is set, Main
// handles no wheel or keys and a second CloseWithSave does nothing; each way out clears it before
// closing.
void ConfigMenu::SaveGame() {
    saving_ = true;
    // The save task tells a failed write itself; the menu waits for it and closes either way.
    std::unique_ptr<Task> save = CreateSaveGame(
        [this](bool) {
            saving_ = false;
            Close();
        },
        *g_saveData);
    if (!save) {
        saving_ = false;
        Close();
        return;
    }
    pool_.AddTask(std::move(save));
}

void ConfigMenu::ResetDefault() {
    AlertDialogParam param;
    param.message = kResetQuestion;
    param.SetYesNoButton(1);
    param.backdrop = Color(0, 0, 0, 0.5f);
    param.cancellable = 1;
    param.callback = [this](int phase, int button) {
        // Any other phase or button leaves the settings as they are.
        if (phase != 0 || button != 0) return;
        ConfigData* config = Config();
        if (!config) return;
        config->Reset();
        // The items hold the values they were built with, so they are rebuilt after the reset.
        // That does not run their write callbacks, hence the separate call for the touch effect.
        InitMenu();
        SetTouchEffectEnabled(config->touchEffect != 0);
    };
    pool_.AddTask(CreateAlertDialog(param));
}

// ---- Input ----------------------------------------------------------------------------------

bool ConfigMenu::Main(bool& active) {
    // Input taken elsewhere, as by a dialog, also drops a gesture in progress. The return value
    // keeps the task alive until the menu is closing.
    if (!active) {
        recognizer_.Cancel();
        return !closing_;
    }
    active = false;
    // The recognizer goes first because a tap on the back button can set closing_ or saving_
    // inside this very call; the tests after it then see the new state.
    if (recognizer_.Update() || closing_ || saving_) return !closing_;
    if (const int notches = Pad::GetWheelDelta()) {
        // Notches come on top of a wheel scroll still under way.
        const float from = scroll_.GetTargetPos();
        // Positive notches move towards the top. At an end of the list v equals from, and no new
        // scroll is started.
        const float v = SaturateY(from - static_cast<float>(notches * kWheelStep));
        fling_ = 0;
        if (v != from) {
            // The focus is fitted to where the scroll will end, not to where it is now.
            MoveFocus(static_cast<int>(v));
            scroll_.Start(v, kFocusScrollFrames, Mover::FLAG_INTERRUPT);
        }
    }
    // Keys are read while the list glides to the focus too: ChangeFocus starts from wherever the
    // glide is, and a key press is never lost to one.
    ReadKeys();
    return !closing_;
}

// At most one action per call: a focus move comes before cancel, cancel before delete, and the
// rest goes to the focused item. If several movement keys arrive together the last test wins, so
// End beats Home.
void ConfigMenu::ReadKeys() {
    const Pad::KeyData keys = Pad::GetKeyData();
    const uint32_t pressed = keys.bits[Pad::KEYS_PRESSED];
    const int last = static_cast<int>(items_.size()) - 1;
    int next = focus_;
    if (pressed & Pad::KEY_UP) next = std::max(focus_ - 1, 0);
    if (pressed & Pad::KEY_DOWN) next = std::min(focus_ + 1, last);
    if (pressed & Pad::KEY_HOME) next = 0;
    if (pressed & Pad::KEY_END) next = last;
    if (next != focus_) {
        PlaySysSound(SYSSE_MOVE, 1);
        fling_ = 0;
        ChangeFocus(next);
        return;
    }
    if (pressed & Pad::KEY_CANCEL) {
        PlaySysSound(SYSSE_CANCEL, 1);
        CloseWithSave();
        return;
    }
    if (pressed & Pad::KEY_DELETE) {
        PlaySysSound(SYSSE_DECIDE, 1);
        ResetDefault();
        return;
    }
    // Also reached by Up on the first item or Down on the last, since the focus did not change
    // there.
    if (pressed) items_[static_cast<size_t>(focus_)]->Key(keys);
}

// Works out once what the gesture belongs to, and the later handlers go by target_ and pressed_. A
// touch beside the list's columns is refused, while one on the caption is accepted even between
// the buttons.
bool ConfigMenu::OnBegin(GestureRecognizer*, int x, int y) {
    pressed_ = -1;
    fling_ = 0;
    target_ = GetTouchMenu(x, y);
    if (target_ != TARGET_LIST) return true;
    if (x < kListLeft || x > kListRight) return false;
    const int listY = ListY(y);
    pressed_ = GetTouchItem(listY);
    if (pressed_ >= 0) items_[static_cast<size_t>(pressed_)]->TouchDown(x, listY);
    return true;
}

void ConfigMenu::OnEnd(GestureRecognizer*) {
    target_ = TARGET_LIST;
    if (pressed_ >= 0) items_[static_cast<size_t>(pressed_)]->TouchUp();
    pressed_ = -1;
}

void ConfigMenu::OnShowPress(GestureRecognizer*, int x, int y) {
    if (target_ == TARGET_BACK) Light(backHighlight_);
    if (target_ == TARGET_DEFAULT) Light(defaultHighlight_);
    if (target_ != TARGET_LIST || pressed_ < 0) return;
    ChangeFocus(pressed_);
    items_[static_cast<size_t>(pressed_)]->ShowPress(x, ListY(y));
}

void ConfigMenu::OnTap(GestureRecognizer*, int x, int y) {
    switch (target_) {
        case TARGET_LIST:
            if (pressed_ < 0) return;
            ChangeFocus(pressed_);
            items_[static_cast<size_t>(pressed_)]->Tap(x, ListY(y));
            return;
        case TARGET_BACK:
            PlaySysSound(SYSSE_DECIDE, 1);
            Flash(backHighlight_);
            CloseWithSave();
            return;
        case TARGET_DEFAULT:
            PlaySysSound(SYSSE_DECIDE, 1);
            Flash(defaultHighlight_);
            ResetDefault();
            return;
        default:
            return;
    }
}

void ConfigMenu::OnLongPress(GestureRecognizer*, int, int) {}

void ConfigMenu::OnScroll(GestureRecognizer*, int x0, int y0, int x1, int y1) {
    // Dragging off a button gives up the press: with the target set to none, a later tap event
    // does nothing.
    if (target_ != TARGET_LIST) {
        Release(backHighlight_);
        Release(defaultHighlight_);
        target_ = TARGET_NONE;
        return;
    }
    if (pressed_ >= 0) {
        MenuItem& item = *items_[static_cast<size_t>(pressed_)];
        // The pressed item has first claim on the drag, as a slider needs. If it declines, it is
        // released and forgotten, and the rest of the gesture scrolls the list.
        if (item.Scroll(x0, ListY(y0), x1, ListY(y1))) {
            ChangeFocus(pressed_);
            return;
        }
        item.TouchUp();
        pressed_ = -1;
    }
    const float s = scroll_.GetCurrentPos();
    // Moving the finger up by 30 rows raises the scroll position by 30.
    ScrollTo(static_cast<int>(std::lround(SaturateY(s + static_cast<float>(y0 - y1)))));
}

// A fling counts only when no item holds the gesture, so letting go of an item that took the drag
// does not send the list off.
void ConfigMenu::OnFling(GestureRecognizer*, int, int vy) {
    if (target_ == TARGET_LIST && pressed_ < 0) fling_ = static_cast<float>(vy);
}

void ConfigMenu::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void ConfigMenu::Prepare() {
    pool_.Prepare();
}

bool ConfigMenu::UI(bool active) {
    pool_.UI(active);
    return false;
}

void ConfigMenu::Update(float frames) {
    pool_.Update(frames);
    // The speed has the sign of the finger's movement, so it is subtracted: a downward fling moves
    // the list towards its top. The position is set directly, and the focus follows it each frame.
    if (fling_ != 0) {
        const float s = scroll_.GetCurrentPos();
        const float v = SaturateY(s - fling_);
        MoveFocus(static_cast<int>(std::lround(v)));
        scroll_.Reset(v);
        fling_ *= std::pow(kFlingDecay, frames);
        // A fling that has slowed to nothing, or has run into an end of the list, is over.
        if (std::fabs(fling_) < kFlingStop || v == SaturateY(v - fling_)) fling_ = 0;
    }
    // Until the atlas is there, glides stand still and the scroll bar gets no values.
    if (atlas_) {
        scrollBar_.SetInfo(ScrollBar::Info{scroll_.GetCurrentPos(), static_cast<float>(kViewHeight), 0,
                                           static_cast<float>(listHeight_)});
        scroll_.Update(frames);
    }
    backHighlight_.Update(frames);
    defaultHighlight_.Update(frames);
    for (const std::unique_ptr<MenuItem>& item : items_) item->Update(frames);
}

// ---- Drawing --------------------------------------------------------------------------------

void ConfigMenu::DrawBase(int top, int height, bool focused) const {
    // Stretches only the middle of the sprite. Top 200 and height 300 give rows 200, 216, 484 and
    // 500 against 0, 0.16, 0.84 and 1 in the texture. A height under 32 would make the caps cross.
    const float t = static_cast<float>(top);
    const float xs[2] = {128, 1792};
    const float us[2] = {0, 1};
    const float ys[4] = {t, t + kItemCap, t + static_cast<float>(height) - kItemCap,
                         t + static_cast<float>(height)};
    const float vs[4] = {0, kItemCapShare, 1 - kItemCapShare, 1};
    DrawSpriteGrid(sprites_.item, xs, us, 2, ys, vs, 4, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    if (focused) DrawSpriteGrid(sprites_.itemFocus, xs, us, 2, ys, vs, 4, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
}

// Row 9 starts at 9/18, halfway down the texture; rows 0 to 17 are valid.
void ConfigMenu::DrawLeft(int top, int row, int offset) const {
    const float c = static_cast<float>(top + offset);
    const float v0 = static_cast<float>(row) / kLeftRows;
    DrawSprite(sprites_.left, Rect(160, c + 12, 1024, 80), UVRect{0, v0, 1, v0 + 1 / kLeftRows}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
}

void ConfigMenu::DrawCategory(const Header& header, float scroll) const {
    const float title = static_cast<float>(kTitleHeight);
    // Relative to the view's top: a title sticks in the band above the list while its group is
    // in view, and the end of its group pushes it out.
    float t = static_cast<float>(header.top) - title - scroll;
    // With 60-row titles, a group on rows 700 to 1200 and a scroll of 900, t is first -260 and
    // then held at -60. Past scroll 1200 the group's end takes over: 1220 gives -80, just as the
    // next title comes in right below it.
    if (t < -title) t = std::min(static_cast<float>(header.end) - title - scroll, -title);
    const float v0 = static_cast<float>(header.group) * kCategoryPitch / kCategoryRows;
    // The list's transform subtracts the scroll, so adding it here cancels it out and leaves the
    // title at t relative to the view.
    DrawSprite(sprites_.category, Rect(128, scroll + t, 1664, title),
               UVRect{0, v0, 1, v0 + title / kCategoryRows}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
}

void ConfigMenu::RenderList(const Matrix& shifted) const {
    // Stencil 2 on the list's rows and 1 on the title band above them: items stay inside the
    // list, titles may also sit in the band.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_STENCIL_TEST);
    // In GL the stencil mask limits clears as well as draws, so all bits are opened before the
    // surface is cleared.
    glStencilMask(0xFF);
    ClearSurface(4, 0, 0, 0);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    Primitive band;
    // The two tiles overlap on the list's rows, which are therefore counted twice, while the band
    // is counted once.
    band.SetXYXY(0, kViewTop, 1920, kViewBottom);
    band.DrawTile(Shaders::BLEND_NO_COLOR);
    band.SetXYXY(0, kViewTop - kTitleHeight, 1920, kViewBottom);
    band.DrawTile(Shaders::BLEND_NO_COLOR);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    const float s = scroll_.GetCurrentPos();
    Shaders::SetWVP(Matrix::Translation(0, static_cast<float>(kViewTop) - s, 0).Mul(shifted));
    // GL tests the reference against the stored value, so this passes where the stencil is at
    // least 2, and the titles below need at least 1.
    glStencilFunc(GL_LEQUAL, 2, 0xFF);
    for (const std::unique_ptr<MenuItem>& item : items_) item->Render();
    glStencilFunc(GL_LEQUAL, 1, 0xFF);
    for (const Header& header : headers_) DrawCategory(header, s);
    DisableDepthStencil();
    // Takes the scroll offset out again, so later drawing does not move with the list.
    Shaders::SetWVP(shifted);
}

void ConfigMenu::Render() {
    if (!atlas_) return;
    SetCullingMode(0);
    const Matrix screen = ScreenProjection();
    // The list part slides in from the right: at open_ 0.25 it stands 1440 to the right. The
    // caption and the bottom strip use the unshifted projection and come in from above and below.
    const Matrix shifted = Matrix::Translation(1920 - 1920 * open_, 0, 0).Mul(screen);
    Shaders::SetWVP(shifted);
    DrawSprite(sprites_.line, Rect(128, 166, 1664, 10), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    DrawSprite(sprites_.line, Rect(128, 968, 1664, 10), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    DrawSprite(sprites_.wall, Rect(128, 176, 1664, 792), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    RenderList(shifted);
    scrollBar_.RenderWithWVP(shifted);

    Shaders::SetWVP(screen);
    const float top = 160 * open_;
    DrawSprite(sprites_.caption, Rect(0, top - 160, 1920, 160), UVRect{}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    // Fully open, top is 160 and the buttons start at row 28, matching kButtonTop. Position and
    // size must stay in step with the constants GetTouchMenu tests.
    DrawBlendedSprite(sprites_.back, sprites_.backFlash, Rect(kBackLeft, top - 132, 112, 112), UVRect{},
                      0xFFFFFFFF, 0.5f * backHighlight_.GetCurrentPos(), Shaders::BLEND_ALPHA);
    DrawBlendedSprite(sprites_.defaults, sprites_.defaultsFlash, Rect(kDefaultLeft, top - 132, 288, 112),
                      UVRect{}, 0xFFFFFFFF, 0.5f * defaultHighlight_.GetCurrentPos(), Shaders::BLEND_ALPHA);
    DrawSprite(sprites_.obi, Rect(0, 1080 - 96 * open_, 1920, 96), UVRect{}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
    // Drawn last, so a dialog or save task in the pool appears over the menu.
    pool_.Render();
}

// Returns null without save data, so callers must check the result before adding the task.
std::unique_ptr<Task> CreateConfigMenu(const ConfigMenu::Callback& callback) {
    if (!g_saveData) {
        host::Log("ConfigMenu : no save data to configure");
        return nullptr;
    }
    return std::make_unique<ConfigMenu>(callback);
}

}  // namespace rinto
