/*
 * Slides in a list of save slots, lets the player save, load or delete, and slides out again.
 * First waits for the atlas, Start opens the menu and then adds Main, which feeds touches and keys
 * to the same actions; Close ends it. Save and Delete change g_saveData at once, write it through
 * StoreSaveData and put the old slot back if that fails. For slots near the window, a worker
 * thread builds the story state and the maker then draws the thumbnail, one slot at a time each.
 * The worker's result crosses back through ready_, and the rest of the state stays on the calling
 * thread.
 */
#include "ui/SaveMenu.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "adv/ADV.h"
#include "adv/StoryFlags.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/BackgroundWork.h"
#include "base/Color.h"
#include "base/Rect.h"
#include "base/Size.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/Shaders.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "message/PlainTextParser.h"
#include "save/RTC.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "ui/AlertDialog.h"
#include "ui/SaveGame.h"
#include "ui/SaveTitleParser.h"
#include "ui/SpriteDraw.h"

namespace rinto {
namespace {

constexpr const char* kAtlasPath = "/saveload.txa";
constexpr float kPressRate = 0.2f;
constexpr float kFocusFrames = 4;
constexpr float kFlingDecay = 0.95f;
// The slot's top may go this far above the screen, or start this low, before it lets go of its
// thumbnail.
constexpr float kKeepAbove = -196;
// With kKeepAbove this bounds the slots that UpdateSlots builds, draws and keeps textures for.
constexpr float kKeepBelow = 1072;
constexpr float kThumbX = 8;
constexpr float kLineX = 350;
constexpr float kDateX = 1648;
constexpr uint32_t kDateColor = 0xffd4818a;
constexpr float kDateScale = 0.75f;
constexpr float kSlotWidth = SaveMenu::kListRight - SaveMenu::kListLeft;
// Back button.
constexpr float kBackX = 1744;
constexpr float kBackY = 28;
constexpr float kBackSize = 112;
// Slots one page key moves the focus by: what the list window shows whole.
constexpr int kPageSlots = 3;
// The question dialogs' answers (SetYesNoButton).
constexpr int kYes = 0;

// The digit strip: 32-pixel cells "0" ... "9", then ".", ":", "/" (see docs/texture-atlases.md).
constexpr float kDigitCell = 32;
// Indexed by the digit, and narrower than the cell, so numbers are set proportionally: a "1" moves
// the pen by 22, a "0" by 28.
constexpr float kDigitAdvance[10] = {28, 22, 28, 28, 28, 28, 28, 26, 28, 28};
constexpr float kSpaceAdvance = 16;

// On opening, the last used slot is placed this far below the list's top, unless the clamp to the
// scroll range moves it.
constexpr float kScroll0 = 294;

// Rect takes a size, while the layout here is given by corners.
Rect Span(float x0, float y0, float x1, float y1) {
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// Indexed by mode_, so the rows must stay in the order of the MODE_ values.
const SaveMenu::ModeInfo SaveMenu::_modes[2] = {
    {"caption_save", "wall_save", "line_save", "nodata_save", "waku_save", 0xff5a4333, 0xff915131},
    {"caption_load", "wall_load", "line_load", "nodata_load", "waku_load", 0xffe3c28c, 0xffc4b190},
};

// A mode other than MODE_SAVE counts as loading. The game data is copied, so the caller's need not
// outlive the call; Save stores this copy and Load later replaces it with the chosen slot.
SaveMenu::SaveMenu(int mode, std::function<void(int)> done, const GameData* data)
    : mode_(mode == MODE_SAVE ? MODE_SAVE : MODE_LOAD), done_(std::move(done)), recognizer_(this) {
    if (data) data_ = *data;
    recognizer_.SetLongPressEnabled(true);
    scrollBar_.SetLength(kViewLength, 1);
    scrollBar_.SetType(1);
    // Files older than the slot count could name slots 100 ... 255.
    focus_ = g_saveData ? std::min<int>(g_saveData->lastSlot, kSlots - 1) : 0;
    scroll_.Reset(std::clamp(static_cast<float>(focus_) * kPitch - kScroll0, 0.0f, kMaxScroll));
    maker_ = std::make_unique<ThumbMaker>(ThumbMaker::PixelWidth(), ThumbMaker::PixelHeight());
    // An UpdateTask runs on while its function returns true, whereas First returns true when
    // finished, hence the negation.
    pool_.AddTask(std::make_unique<UpdateTask>([this](float) { return !First(); }, true));
}

// The worker reads and writes members of this object, so it must have ended before they go, and
// destroying a thread that is still joinable would end the program. The flag is passed to the
// build so that the join need not wait for all of it.
SaveMenu::~SaveMenu() {
    abort_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

// ---- Opening and closing ---------------------------------------------------------------------

bool SaveMenu::First() {
    // Opened with the first frame: a menu made and dropped at once leaves no read to cancel.
    if (!atlasFile_.IsOpen() && !atlasTried_) {
        atlasTried_ = true;
        atlasFile_.Open(kAtlasPath);
    }
    // Polled once per update until the bytes arrive; a null buffer means either still loading or
    // failed, which the status check below tells apart.
    u32 size = 0;
    const u8* bytes = atlasFile_.IsOpen() ? atlasFile_.GetBuffer(size) : nullptr;
    if (bytes) {
        atlas_ = std::make_unique<TXA4>(bytes, size);
        atlasFile_.Close();
        Start();
        return true;
    }
    // False keeps the task polling. Past this line the file never opened or its read failed.
    if (atlasFile_.IsOpen() && atlasFile_.GetStatus() != CachedFile::STATUS_FAILED) return false;
    host::Log("SaveMenu : %s could not be read; the menu stays shut", kAtlasPath);
    atlasFile_.Close();
    PlaySysSound(SYSSE_ERROR, 1);
    closing_ = true;
    // The caller gets the same two calls as from an ordinary close, 0 then 1, so code waiting for
    // the menu to finish goes on.
    if (done_) {
        done_(0);
        done_(1);
    }
    killed_ = true;
    return true;
}

// The input task is added only when opening_ has reached 1, so nothing can be chosen while the
// menu is still moving.
void SaveMenu::Start() {
    pool_.AddTask(std::make_unique<UpdateTask>(
        [this](float frames) {
            opening_ = std::min(1.0f, opening_ + frames / kOpenFrames);
            if (opening_ < 1) return true;
            pool_.AddTask(std::make_unique<UITask>([this](bool& active) { return Main(active); }));
            return false;
        },
        true));
}

// Runs once, however often it is asked. The first task reports 0 before the slide out, and the
// second counts opening_ down to 0. Then a loaded game changes the scene, while otherwise done_
// gets 1 and the menu is killed. After a load done_ is not called at all, since the adventure
// scene takes over.
void SaveMenu::Close() {
    if (closing_) return;
    closing_ = true;
    recognizer_.Cancel();
    pool_.AddTask(std::make_unique<UpdateTask>(
        [this](float) {
            if (!loaded_ && done_) done_(0);
            pool_.AddTask(std::make_unique<UpdateTask>(
                [this](float frames) {
                    opening_ = std::max(0.0f, opening_ - frames / kOpenFrames);
                    if (opening_ > 0) return true;
                    if (loaded_) {
                        ChangeScene(CreateADV(data_));
                    } else {
                        if (done_) done_(1);
                        killed_ = true;
                    }
                    return false;
                },
                true));
            return false;
        },
        true));
}

// Ends its task once the menu is closing. When something above has taken the input, such as a
// question dialog, a touch in progress is cancelled so that it cannot act later. Keys are read
// only when the recognizer has no gesture to handle.
bool SaveMenu::Main(bool& active) {
    if (closing_) return false;
    if (!active) {
        recognizer_.Cancel();
    } else if (!recognizer_.Update()) {
        ReadKeys();
    }
    // Tells the tasks after this one that the input has been used.
    active = false;
    return true;
}

void SaveMenu::Prepare() {
    pool_.Prepare();
}

// The pool's tasks see the input first; false then keeps it from whatever lies under the menu.
bool SaveMenu::UI(bool active) {
    pool_.UI(active);
    return false;
}

// ---- Keys -------------------------------------------------------------------------------------

void SaveMenu::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Close();
        return;
    }
    // The tests run in order and the last match wins, so End beats the other keys. After the
    // clamp, a key that cannot move the focus, such as up on slot 0, makes no sound and lets the
    // wheel and the action keys be read.
    int next = focus_;
    if (Pad::IsKeyPressed(Pad::KEY_UP)) next = focus_ - 1;
    if (Pad::IsKeyPressed(Pad::KEY_DOWN)) next = focus_ + 1;
    if (Pad::IsKeyPressed(Pad::KEY_PAGEUP)) next = focus_ - kPageSlots;
    if (Pad::IsKeyPressed(Pad::KEY_PAGEDOWN)) next = focus_ + kPageSlots;
    if (Pad::IsKeyPressed(Pad::KEY_HOME)) next = 0;
    if (Pad::IsKeyPressed(Pad::KEY_END)) next = kSlots - 1;
    next = std::clamp(next, 0, kSlots - 1);
    if (next != focus_) {
        PlaySysSound(SYSSE_MOVE, 1);
        ChangeFocus(next);
        return;
    }
    if (const int notches = Pad::GetWheelDelta()) {
        fling_ = 0;
        // One notch is one slot. It starts from the target and not the current position, so a
        // notch during a focus scroll adds to where that was heading.
        SetScroll(scroll_.GetTargetPos() - static_cast<float>(notches) * kPitch);
        FocusIntoView();
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        Decide();
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DELETE)) {
        // Deleting belongs to the save menu and needs a used slot; other cases only give the error
        // sound.
        if (mode_ == MODE_SAVE && g_saveData && g_saveData->slots[focus_].used) {
            PlaySysSound(SYSSE_DECIDE, 1);
            Delete();
        } else {
            PlaySysSound(SYSSE_ERROR, 1);
        }
    }
}

// ---- Gestures ---------------------------------------------------------------------------------

int SaveMenu::GetTouchItem(int x, int y) const {
    if (static_cast<float>(y) < kListTop || static_cast<float>(y) >= kListBottom) return -1;
    if (static_cast<float>(x) <= kListLeft || static_cast<float>(x) >= kListRight) return -1;
    // Position within the whole list: the distance below the list's top plus the scroll. The
    // quotient by the pitch is the slot, and a remainder past the slot's height is the gap between
    // two slots.
    const int offset = y + static_cast<int>(scroll_.GetCurrentPos()) - static_cast<int>(kListTop);
    if (offset < 0) return -1;
    const int pitch = static_cast<int>(kPitch);
    const int slot = offset / pitch;
    if (offset % pitch >= static_cast<int>(kSlotHeight) || slot >= kSlots) return -1;
    return slot;
}

// Fixes what the touch is about; the later handlers go by touched_ and pressed_. A press at list
// height but beside the slots returns false. One in a gap is accepted with no slot pressed, so it
// can still scroll.
bool SaveMenu::OnBegin(GestureRecognizer*, int x, int y) {
    pressed_ = -1;
    fling_ = 0;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (fx >= kBackX && fx < kBackX + kBackSize && fy >= kBackY && fy < kBackY + kBackSize) {
        touched_ = AREA_BACK;
    } else if (fy >= kListTop && fy < kListBottom) {
        touched_ = AREA_LIST;
        if (fx <= kListLeft || fx >= kListRight) return false;
        pressed_ = GetTouchItem(x, y);
    } else {
        touched_ = AREA_ELSEWHERE;
    }
    return true;
}

void SaveMenu::OnEnd(GestureRecognizer*) {
    pressed_ = -1;
    touched_ = AREA_ELSEWHERE;
}

// Lights the back button or moves the focus while the finger is still down; the action itself
// waits for the tap.
void SaveMenu::OnShowPress(GestureRecognizer*, int, int) {
    if (touched_ == AREA_BACK) {
        backPress_.Start(1, kPressRate, Mover::FLAG_RATE | Mover::FLAG_INTERRUPT);
    } else if (touched_ == AREA_LIST && pressed_ >= 0) {
        ChangeFocus(pressed_);
    }
}

void SaveMenu::OnTap(GestureRecognizer*, int, int) {
    if (touched_ == AREA_BACK) {
        PlaySysSound(SYSSE_DECIDE, 1);
        backPress_.Reset(1);
        backPress_.Start(0, kPressRate, Mover::FLAG_RATE);
        Close();
    } else if (touched_ == AREA_LIST && pressed_ >= 0) {
        // Decide works on the focused slot, so the focus has to reach the pressed one first.
        ChangeFocus(pressed_);
        Decide();
    }
}

void SaveMenu::OnLongPress(GestureRecognizer*, int, int) {
    // The pressed slot decides: the focus may still be elsewhere when the press began.
    if (mode_ != MODE_SAVE || pressed_ < 0 || !g_saveData || !g_saveData->slots[pressed_].used) return;
    ChangeFocus(pressed_);
    PlaySysSound(SYSSE_DECIDE, 1);
    Delete();
    // The slot is let go, so the same touch cannot also count as a tap on it.
    pressed_ = -1;
}

void SaveMenu::OnScroll(GestureRecognizer*, int, int y0, int, int y1) {
    if (touched_ == AREA_BACK) {
        backPress_.Start(0, kPressRate, Mover::FLAG_RATE | Mover::FLAG_INTERRUPT);
        // Dragging off the button gives it up for the rest of the touch, so lifting the finger
        // does not close the menu.
        touched_ = AREA_ELSEWHERE;
    } else if (touched_ == AREA_LIST) {
        // The list follows the finger: moving up from 500 to 470 adds 30 to the scroll.
        SetScroll(scroll_.GetCurrentPos() + static_cast<float>(y0 - y1));
        FocusIntoView();
        pressed_ = -1;
    }
}

void SaveMenu::OnFling(GestureRecognizer*, int, int vy) {
    if (touched_ == AREA_LIST) fling_ = static_cast<float>(vy);
}

// Does what OnEnd does and also puts out the back button's light, since no tap will come to fade
// it.
void SaveMenu::OnCancel(GestureRecognizer*) {
    pressed_ = -1;
    if (touched_ == AREA_BACK) backPress_.Start(0, kPressRate, Mover::FLAG_RATE | Mover::FLAG_INTERRUPT);
    touched_ = AREA_ELSEWHERE;
}

// ---- Focus and scroll ---------------------------------------------------------------------------

void SaveMenu::SetScroll(float scroll) {
    // Sets the position at once; the scroll handlers and the fling go through here, so they share
    // one range.
    scroll_.Reset(std::clamp(scroll, 0.0f, kMaxScroll));
}

// Used after the list has moved under the focus. It changes focus_ directly, because ChangeFocus
// could start a scroll of its own and pull against the drag or fling.
void SaveMenu::FocusIntoView() {
    // A slot whose top is cut off, or whose bottom is, gives the focus to its neighbour.
    const float scroll = scroll_.GetCurrentPos();
    while (focus_ < kSlots - 1 && static_cast<float>(focus_) * kPitch < scroll) ++focus_;
    while (focus_ > 0 && static_cast<float>(focus_) * kPitch > scroll + kViewLength - kSlotHeight) --focus_;
}

// Gives the smallest move that shows the slot whole: its top at the window's top if it is cut off
// above, its bottom at the window's bottom if below, and no change if it already fits.
float SaveMenu::ScrollToShow(int slot, float scroll) {
    const float target = static_cast<float>(slot) * kPitch;
    if (target < scroll) return std::max(target, 0.0f);
    // When the slot's bottom reaches the end of the scroll range, the end itself is returned, so
    // the list comes to rest exactly there.
    if (target - scroll + kSlotHeight > kViewLength)
        return target >= kMaxScroll + kViewLength - kSlotHeight ? kMaxScroll
                                                                : target - (kViewLength - kSlotHeight);
    return scroll;
}

void SaveMenu::ChangeFocus(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    focus_ = slot;
    // Measured from where a running scroll will end, so keys pressed in quick succession do not
    // work from a position halfway.
    const float scroll = scroll_.GetTargetPos();
    const float target = std::clamp(ScrollToShow(slot, scroll), 0.0f, kMaxScroll);
    if (target != scroll) {
        // A fling writes the scroll in every update and would override the move that starts here.
        fling_ = 0;
        scroll_.Start(target, kFocusFrames, Mover::FLAG_INTERRUPT);
    }
}

// ---- Actions ------------------------------------------------------------------------------------

void SaveMenu::Decide() {
    // Reached from the key and from a tap. Without save data there is nothing to act on, and a
    // closing menu starts no new question.
    if (!g_saveData || closing_) return;
    if (mode_ == MODE_SAVE) {
        Save();
        return;
    }
    // Loading also needs the built state, so a slot that still shows "loading..." answers with the
    // error sound, like an empty one.
    if (g_saveData->slots[focus_].used && slots_[focus_].state) {
        Load();
    } else {
        PlaySysSound(SYSSE_ERROR, 1);
    }
}

// Marks the slot with the action frame and asks. The dialog calls back twice, at phase 0 when
// answered and phase 1 when gone; afterClose picks which of the two runs yes, so it runs once.
// Another answer clears the mark at phase 0. After a yes the mark stays, and StoreSaveData removes
// it when the write is over. A negative voice plays none.
void SaveMenu::Ask(int action, const char* question, int voice, bool afterClose, std::function<void()> yes) {
    action_ = action;
    actionSlot_ = focus_;
    if (voice >= 0) PlaySysVoice(voice, 1);
    AlertDialogParam param;
    param.message = question;
    param.SetYesNoButton(1);
    param.callback = [this, afterClose, yes = std::move(yes)](int phase, int button) {
        if (button != kYes) {
            if (phase == 0) {
                action_ = ACTION_NONE;
                actionSlot_ = -1;
            }
            return;
        }
        if (phase == (afterClose ? 1 : 0)) yes();
    };
    pool_.AddTask(CreateAlertDialog(param));
}

// The save task copies the data when it is made, so callers must have changed g_saveData before
// this. storing_ blocks Save and Delete until the report comes, so an undo cannot overwrite a
// newer change. The action mark goes last, after done has run.
void SaveMenu::StoreSaveData(std::function<void(bool)> done) {
    storing_ = true;
    pool_.AddTask(CreateSaveGame(
        [this, done = std::move(done)](bool ok) {
            storing_ = false;
            done(ok);
            action_ = ACTION_NONE;
            actionSlot_ = -1;
        },
        *g_saveData));
}

// The slot is fixed before the question is asked, so the answer applies to that one wherever the
// focus is by then.
void SaveMenu::Save() {
    if (storing_) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    const int slot = focus_;
    const bool over = g_saveData->slots[slot].used;
    PlaySysSound(SYSSE_DECIDE, 1);
    Ask(ACTION_SAVE,
        over ? "セーブを行います。@r内容は上書きされますが、よろしいですか？"
             : "セーブを行います。よろしいですか？",
        over ? VOICE_SAVE_OVER : VOICE_SAVE_EMPTY, false, [this, slot] {
            // Kept for the undo: if the write fails, the slot and lastSlot go back to what the
            // file still holds, and Refresh makes the picture follow.
            GameData old = g_saveData->slots[slot];
            const u8 oldLast = g_saveData->lastSlot;
            data_.used = true;
            data_.SetTime(GetRTC());
            g_saveData->slots[slot] = data_;
            g_saveData->lastSlot = static_cast<u8>(slot);
            Refresh(slot);
            StoreSaveData([this, slot, old = std::move(old), oldLast](bool ok) {
                if (ok) {
                    PlaySysVoice(VOICE_SAVED, 1);
                    return;
                }
                g_saveData->slots[slot] = old;
                g_saveData->lastSlot = oldLast;
                Refresh(slot);
            });
        });
}

// Waits for the dialog to be gone before it acts, so the menu slides out with nothing on top.
// lastSlot changes in memory only; nothing is written here.
void SaveMenu::Load() {
    const int slot = focus_;
    PlaySysSound(SYSSE_DECIDE, 1);
    Ask(ACTION_LOAD, "ロードします。よろしいですか？", VOICE_LOAD, true, [this, slot] {
        data_ = g_saveData->slots[slot];
        g_saveData->lastSlot = static_cast<u8>(slot);
        // Close's tasks read this: they skip done_ and start the adventure scene from data_.
        loaded_ = true;
        PlaySysVoice(VOICE_LOADED, 1);
        Close();
    });
}

// Plays no decide sound itself, as the key and the long press have already done so.
void SaveMenu::Delete() {
    if (storing_ || !g_saveData) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    const int slot = focus_;
    Ask(ACTION_DELETE, "このセーブデータを削除します。よろしいですか？", -1, false, [this, slot] {
        GameData old = g_saveData->slots[slot];
        // Only the flag is cleared; the whole slot is kept in old and copied back if the write
        // fails.
        g_saveData->slots[slot].used = false;
        Refresh(slot);
        StoreSaveData([this, slot, old = std::move(old)](bool ok) {
            if (ok) return;
            g_saveData->slots[slot] = old;
            Refresh(slot);
        });
    });
}

// To be called whenever a slot's data changes: it drops the picture and the state made from the
// old contents, and UpdateSlots makes them anew.
void SaveMenu::Refresh(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    Slot& entry = slots_[slot];
    entry.thumbnail.reset();
    entry.state.reset();
    entry.dirty = true;
    // A build under way cannot be taken back, so its result is marked here and thrown away by
    // TakeBuild.
    if (buildSlot_ == slot) invalidated_ = true;
    // The maker is freed for the next slot: what it draws now is of the old contents.
    if (makerSlot_ == slot) {
        maker_->Cancel();
        makerSlot_ = -1;
    }
}

// ---- Thumbnails -----------------------------------------------------------------------------

void SaveMenu::StartBuild(int slot) {
    if (worker_.joinable()) worker_.join();
    buildSlot_ = slot;
    // The worker gets copies of the slot and the story flags, so the game can change both while it
    // runs. The script is only pointed to, and must stay alive until the worker is joined.
    buildData_ = g_saveData->slots[slot];
    buildFlags_ = StoryFlags::Copy();
    buildScript_ = script_ ? script_ : g_script.get();
    invalidated_ = false;
    result_.reset();
    ready_.store(false, std::memory_order_relaxed);
    // The ticket is taken before the thread starts and released after the work, so the background
    // work counts as busy for the whole build.
    worker_ = std::thread([this, busy = BackgroundWork::Ticket()]() mutable {
        ThreadMain();
        busy.Release();
    });
}

// result_ must be written before the release store: TakeBuild's acquire load then sees it
// complete, without a lock.
void SaveMenu::ThreadMain() {
    result_ = ThumbMaker::BuildState(buildData_, buildScript_, buildFlags_, abort_);
    ready_.store(true, std::memory_order_release);
}

void SaveMenu::TakeBuild() {
    if (buildSlot_ < 0 || !ready_.load(std::memory_order_acquire)) return;
    // The result is ready, so the thread has at most its ticket left to release and the join is
    // short.
    worker_.join();
    // An invalidated result is dropped. The slot then still has no state, so if it is used and in
    // reach, UpdateSlots builds it again from the new data.
    if (!invalidated_) {
        slots_[buildSlot_].state = std::move(result_);
        slots_[buildSlot_].dirty = true;
    }
    result_.reset();
    buildSlot_ = -1;
}

// Frees what a slot far from the window holds in pictures and text. The state stays, so when the
// slot returns only the drawing is repeated, not the build.
void SaveMenu::ForgetThumbnail(int slot) {
    Slot& entry = slots_[slot];
    entry.thumbnail.reset();
    entry.dirty = true;
    entry.lines[0].ClearText();
    entry.lines[1].ClearText();
    if (makerSlot_ == slot) {
        maker_->Cancel();
        makerSlot_ = -1;
    }
}

void SaveMenu::UpdateSlots() {
    const float scroll = scroll_.GetCurrentPos();
    for (int i = 0; i < kSlots; ++i) {
        Slot& entry = slots_[i];
        const float top = SlotTop(i, scroll);
        if (top < kKeepAbove || top >= kKeepBelow) {
            // Once forgotten, a slot has no thumbnail and is dirty, so this test fails and the
            // work is not repeated in every update.
            if (entry.thumbnail || !entry.dirty || makerSlot_ == i) ForgetThumbnail(i);
            continue;
        }
        const bool used = g_saveData && g_saveData->slots[i].used;
        // The loop runs upwards, so the lowest slot in reach goes first. Builder and maker are
        // separate: while one slot's picture is drawn, another's state can already be built.
        if (buildSlot_ < 0 && used && !entry.state) StartBuild(i);
        if (makerSlot_ < 0 && maker_->IsIdle() && entry.state && !entry.thumbnail) {
            maker_->Start(entry.state, script_);
            makerSlot_ = i;
        }
        if (entry.dirty) {
            BuildLines(i);
            entry.dirty = false;
        }
    }
}

// The second line shows one of three things: that the slot is empty, that its state is still being
// built, or the story's message. Only the message goes through SaveTitleParser; the fixed texts
// are parsed as plain.
void SaveMenu::BuildLines(int slot) {
    Slot& entry = slots_[slot];
    const bool used = g_saveData && g_saveData->slots[slot].used;
    char number[16];
    std::snprintf(number, sizeof number, "%d.", slot + 1);
    entry.lineText[0] = number;
    if (used && entry.state) entry.lineText[0] += " " + entry.state->saveInfo[0];
    if (!used) {
        entry.lineText[1] = "データがありません";
    } else if (!entry.state) {
        entry.lineText[1] = "loading...";
    } else {
        entry.lineText[1] = entry.state->message;
    }
    const ModeInfo& info = _modes[mode_];
    Text::Attribute first;
    first.width = 1298;
    first.fontSize = 48;
    PlainTextParser firstParser(entry.lineText[0], true);
    entry.lines[0].SetText(g_sysFont.get(), &firstParser, first);
    entry.lines[0].SetTextColor(Color::FromARGB(info.firstLineColor));
    Text::Attribute second;
    second.width = 1288;
    second.fontSize = 56;
    second.lineSpacing = 6;
    second.wordWrap = 1;
    second.maxLines = 2;
    if (used && entry.state) {
        SaveTitleParser parser(entry.lineText[1], &pronouner_);
        entry.lines[1].SetText(g_sysFont.get(), &parser, second);
    } else {
        PlainTextParser parser(entry.lineText[1], true);
        entry.lines[1].SetText(g_sysFont.get(), &parser, second);
    }
    entry.lines[1].SetTextColor(Color::FromARGB(info.secondLineColor));
    entry.lines[0].SetLocation(Point(kLineX, 0));
    // The message may take two lines and starts at 66; a fixed text is a single line and sits
    // lower, at 100.
    entry.lines[1].SetLocation(Point(kLineX, entry.state ? 66.0f : 100.0f));
}

// ---- Frame ----------------------------------------------------------------------------------

void SaveMenu::Update(float frames) {
    pool_.Update(frames);
    // One of the tasks may just have closed the menu, and then no further build may start.
    if (killed_) return;
    if (fling_ != 0) {
        SetScroll(scroll_.GetCurrentPos() - fling_);
        FocusIntoView();
        // At one frame per update, a fling of 20 falls to 19, then 18.05, and is cut off after 72
        // steps.
        fling_ *= std::pow(kFlingDecay, frames);
        if (std::fabs(fling_) < 0.5f) fling_ = 0;
    }
    // No slot is built or drawn before the atlas has been read, so a menu that fails to open
    // starts no worker.
    if (!atlas_) return;
    ScrollBar::Info info;
    info.position = scroll_.GetCurrentPos();
    info.view = kViewLength;
    info.minimum = 0;
    info.total = kTotalLength;
    scrollBar_.SetInfo(info);
    scroll_.Update(frames);
    backPress_.Update(frames);
    // A result is taken before the next build starts: never in the frame its build started.
    TakeBuild();
    UpdateSlots();
    if (makerSlot_ >= 0) {
        // Null until the drawing is finished. Taking the texture frees the maker, which
        // UpdateSlots can give to another slot in the next update.
        if (std::unique_ptr<RenderTexture> texture = maker_->TakeTexture()) {
            slots_[makerSlot_].thumbnail = std::move(texture);
            makerSlot_ = -1;
        }
    }
}

void SaveMenu::DrawAtlas(const char* name, float x0, float y0, float x1, float y1, uint32_t argb) const {
    DrawSprite(atlas_->GetTextureByName(name), Span(x0, y0, x1, y1), UVRect{}, argb, Shaders::BLEND_ALPHA);
}

// Digits sit at 32 times their value, so "7" starts at 224 and advances by 26. The signs follow
// the ten digits at 320, 344 and 368. Other characters, such as the space in a date, have no
// width: nothing is drawn, but the pen moves on by 16.
SaveMenu::Glyph SaveMenu::GetGlyph(char c) {
    if (c >= '0' && c <= '9') {
        const int digit = c - '0';
        return Glyph{kDigitCell * static_cast<float>(digit), kDigitCell, kDigitAdvance[digit]};
    }
    switch (c) {
        case '.':
            return Glyph{320, 24, 14};
        case ':':
            return Glyph{344, 24, 14};
        case '/':
            return Glyph{368, 32, 22};
        default:
            return Glyph{0, 0, kSpaceAdvance};
    }
}

float SaveMenu::MeasureNum(const char* text) {
    float width = 0;
    for (const char* c = text; *c; ++c) width += GetGlyph(*c).advance;
    return width;
}

// Alignment 2 ends the text at x, 1 centres it and other values start it there. "10:45" measures
// 22 + 28 + 14 + 28 + 28 = 120; at scale 0.75 that is 90, so right-aligned at 1648 the pen starts
// at 1558. The cell of the "1" is 10 wider than its advance and so begins 3.75 to the left of the
// pen.
void SaveMenu::DrawNum(float x, float y, uint32_t argb, const char* text, int alignment, float scale) const {
    const unsigned texture = atlas_->GetTextureByName("num");
    if (!texture) return;
    const float width = MeasureNum(text) * scale;
    float pen = alignment == 2 ? x - width : alignment == 1 ? x - width / 2 : x;
    for (const char* c = text; *c; ++c) {
        const Glyph glyph = GetGlyph(*c);
        if (glyph.width > 0) {
            // The glyph is centred on its advance; the cell may be wider than the advance.
            const float left = pen + (glyph.advance - glyph.width) * scale / 2;
            const UVRect uv{glyph.x / kNumAtlasWidth, 0, (glyph.x + glyph.width) / kNumAtlasWidth, 1};
            DrawSprite(texture, Rect(left, y, glyph.width * scale, kNumAtlasHeight * scale), uv, argb,
                       Shaders::BLEND_ALPHA);
        }
        pen += glyph.advance * scale;
    }
}

// Only the middle band stretches, so the caps keep their 16 pixels at other heights; below 32 they
// would overlap.
void SaveMenu::DrawFocus(float x, float y, float height) const {
    const unsigned texture = atlas_->GetTextureByName("focus");
    constexpr float kCap = 16;
    const float xs[2] = {x, x + kSlotWidth};
    const float us[2] = {0, 1};
    const float ys[4] = {y, y + kCap, y + height - kCap, y + height};
    // The sprite is 64 high with 16-pixel caps.
    const float vs[4] = {0, 0.25f, 0.75f, 1};
    DrawSpriteGrid(texture, xs, us, 2, ys, vs, 4, AlphaColor(1), Shaders::BLEND_ALPHA);
}

// Draws in the slot's own coordinates, with its origin at x, y, so the offsets below hold for
// every slot.
void SaveMenu::RenderSlot(int slot, float x, float y) {
    Slot& entry = slots_[slot];
    const ModeInfo& info = _modes[mode_];
    const Matrix world = Matrix::Translation(x, y, 0);
    Shaders::SetWVP(world.Mul(ScreenProjection()));
    if (slot > 0) DrawAtlas("separator", 0, -13, kSlotWidth, -8, AlphaColor(1));
    // The frame marks the slot a question or a write is about, not the one that has the key focus.
    if (actionSlot_ == slot && action_ != ACTION_NONE) DrawFocus(0, -8, kSlotHeight);
    const GameData* data = g_saveData ? &g_saveData->slots[slot] : nullptr;
    if (data && data->used) {
        char date[32];
        // The year is stored as an offset from 2000. The hour is padded with a space, which
        // GetGlyph turns into a plain advance.
        std::snprintf(date, sizeof date, "%04d/%02d/%02d %2d:%02d", data->year + 2000, data->month, data->day,
                      data->hour, data->minute);
        DrawNum(kDateX, 0, kDateColor, date, 2, kDateScale);
    }
    const Size screen(1920, 1080);
    entry.lines[0].Render(world, screen);
    entry.lines[1].Render(world, screen);
    // The text lines are rendered with a matrix and screen of their own, so the slot's matrix is
    // set again before the picture.
    Shaders::SetWVP(world.Mul(ScreenProjection()));
    const float right = kThumbX + ThumbMaker::kLogicalWidth;
    // Until a picture is ready the placeholder stands in, for a slot still loading as well as for
    // an empty one.
    if (entry.thumbnail) {
        DrawSprite(entry.thumbnail->GetTexture(), Span(kThumbX, 0, right, ThumbMaker::kLogicalHeight),
                   UVRect{}, AlphaColor(1), Shaders::BLEND_OPAQUE);
        DrawAtlas(info.frame, kThumbX, 0, right, ThumbMaker::kLogicalHeight, AlphaColor(1));
    } else {
        DrawAtlas(info.noData, kThumbX, 0, right, ThumbMaker::kLogicalHeight, AlphaColor(1));
    }
}

void SaveMenu::RenderList(float shift) {
    const ModeInfo& info = _modes[mode_];
    const Matrix projection = ScreenProjection();
    Shaders::SetWVP(Matrix::Translation(shift, 0, 0).Mul(projection));
    DrawAtlas(info.lines, kListLeft, kListTop - 10, kListRight, kListTop, AlphaColor(1));
    DrawAtlas(info.lines, kListLeft, kListBottom, kListRight, kListBottom + 10, AlphaColor(1));
    DrawAtlas(info.panel, kListLeft, kListTop, kListRight, kListBottom, AlphaColor(1));

    // The slots are clipped to the list window: the window's quad raises the stencil to 1.
    Shaders::SetWVP(projection);
    // The stencil is cleared first because the window's quad adds to what is there; old counts
    // would let slots show outside the window.
    ClearSurface(4, 0, 0, 0);
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    DrawSprite(atlas_->GetTextureByName("black"), Span(0, kListTop, 1920, kListBottom), UVRect{},
               AlphaColor(1), Shaders::BLEND_NO_COLOR);
    // Passes where 1 is at most the stored count, that is, inside the window; the KEEP operations
    // stop the slots from changing the count.
    glStencilFunc(GL_LEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    const float scroll = scroll_.GetCurrentPos();
    for (int i = 0; i < kSlots; ++i) {
        const float y = SlotTop(i, scroll) + 8;
        // Only skips slots wholly off the screen; the stencil cuts those that reach past the
        // window.
        if (y >= 1080 || y + ThumbMaker::kLogicalHeight < 0) continue;
        RenderSlot(i, kListLeft + shift, y);
    }
    // Left on, the stencil would hide everything drawn after the list outside its window.
    glDisable(GL_STENCIL_TEST);
    Shaders::SetWVP(projection);
    scrollBar_.SetLocation(Point(shift + 1824, kListTop));
    scrollBar_.Render(Size(1920, 1080));
}

// opening_ drives three movements at once: the list comes from the right, the caption with its
// back button from above, and the lower band from below. At 0.5 the shift is 960, v is -80 and obi
// is 1032; at 1 all are in place. The pool is drawn last, so dialogs lie on top.
void SaveMenu::Render() {
    if (!atlas_ || killed_) return;
    DisableDepthStencil();
    const float shift = 1920 - opening_ * 1920;
    RenderList(shift);
    const ModeInfo& info = _modes[mode_];
    const Matrix projection = ScreenProjection();
    Shaders::SetWVP(projection);
    const float v = opening_ * 160 - 160;
    DrawAtlas(info.caption, 0, v, 1920, v + 160, AlphaColor(1));
    const Rect back(kBackX, v + kBackY, kBackSize, kBackSize);
    DrawBlendedSprite(atlas_->GetTextureByName("back"), atlas_->GetTextureByName("back_flash"), back,
                      UVRect{}, AlphaColor(1), backPress_.GetCurrentPos() * 0.5f, Shaders::BLEND_ALPHA);
    const float obi = 1080 - 96 * opening_;
    DrawAtlas("obi", 0, obi, 1920, obi + 96, AlphaColor(1));
    pool_.Render();
}

// Null without save data, so the caller must check before adding the task.
std::unique_ptr<Task> CreateSaveMenu(std::function<void(int)> done, const GameData& data) {
    if (!g_saveData) return nullptr;
    return std::make_unique<SaveMenu>(SaveMenu::MODE_SAVE, std::move(done), &data);
}

std::unique_ptr<Task> CreateLoadMenu(std::function<void(int)> done) {
    if (!g_saveData) return nullptr;
    return std::make_unique<SaveMenu>(SaveMenu::MODE_LOAD, std::move(done), nullptr);
}

}  // namespace rinto
