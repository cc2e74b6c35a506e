/*
 * Edits two names on a modal screen that slides in and out, and hands them to the save data on
 * request. Edits live in names_ until CloseWithSave copies them to g_saveData, so leaving by the
 * back button drops them. Taps and keys meet in Decide, which queues the chosen action as a pool
 * step, and closing_ bars further choices once the screen is leaving. Close then reports 0, slides
 * the screen out, reports 1 and sets killed_.
 */
#include "ui/NameEntry.h"

#include <algorithm>
#include <utility>

#include "app/Application.h"
#include "app/Pad.h"
#include "app/UpdateTask.h"
#include "base/Matrix.h"
#include "base/Size.h"
#include "base/UTF.h"
#include "graphics/Font.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "message/PlainTextParser.h"
#include "platform/TextInput.h"
#include "save/SaveData.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "ui/NameEntryFirst.h"
#include "ui/SaveGame.h"
#include "ui/SpriteDraw.h"

namespace rinto {

// The order must match the BUTTON values, because touch tests, drawing and Decide all use the row
// number. The back button's pivot lies on its lower edge, y 952 + 128 = 1080, so it grows upwards
// from the bottom of the screen.
const NameEntry::BtnInfo NameEntry::_btnInfos[BUTTON_COUNT] = {
    {"decide", "decide_flash", Rect(120, 732, 301, 112), Point(0.5f, 0.5f)},
    {"init", "init_flash", Rect(460, 732, 301, 112), Point(0.5f, 0.5f)},
    {"back", "back_flash", Rect(55, 952, 112, 128), Point(0.5f, 1.0f)},
    {nullptr, "name_flash", Rect(158, 355, 765, 117), Point(0.5f, 0.5f)},
    {nullptr, "name_flash", Rect(158, 503, 765, 117), Point(0.5f, 0.5f)},
};

namespace {

constexpr float kScreenWidth = 1920;
constexpr u32 kNameColor = 0xff4d230b;
const Point kNameLocations[2] = {Point(304, 380), Point(304, 528)};
constexpr const char* kDialogTitle = "名前変更";
constexpr const char* kDialogMessages[2] = {"姓を入力してください（最大４文字）",
                                            "名を入力してください（最大４文字）"};
// The keys' cursor walks the screen top down.
constexpr int kKeyOrder[] = {NameEntry::BUTTON_FAMILY_NAME, NameEntry::BUTTON_GIVEN_NAME,
                             NameEntry::BUTTON_DECIDE, NameEntry::BUTTON_INIT, NameEntry::BUTTON_BACK};
// How much the cursor's button is lit.
constexpr float kCursorGlow = 0.4f;

// U+3000 is the full-width space; without it a name of such spaces would pass as visible text.
bool IsSpace(char32_t code) {
    return code == U' ' || code == U'\u3000';
}

// The save task of the save data as it is now; the names were copied into it first.
std::unique_ptr<Task> SaveNames(std::function<void(bool)> done) {
    return CreateSaveGame(std::move(done), *g_saveData);
}

}  // namespace

NameEntry::NameEntry(std::function<void(int)> callback, TextInputFactory textInput)
    : callback_(std::move(callback)), textInput_(std::move(textInput)), recognizer_(this) {
    // Filling in the platform's dialog here lets TextInput call the factory without testing it.
    if (!textInput_) textInput_ = [](const TextInputParam& param) { return CreateTextInput(param); };
    for (int i = 0; i < 2; ++i) {
        // With no save data loaded the screen still works, starting from the defaults.
        names_[i] = g_saveData ? g_saveData->names[i] : SaveData::defaultName[i];
        SetNameText(i);
    }
    for (const BtnInfo& info : _btnInfos) {
        Button button;
        button.info = &info;
        buttons_.push_back(std::move(button));
    }
    pool_.AddTask(std::make_unique<First>(this));
}

NameEntry::~NameEntry() = default;

bool NameEntry::IsValidName(const std::string& name) {
    const std::u32string codes = UTF::ToUTF32(name);
    // What the decoder skipped was not text.
    if (UTF::ToUTF8(codes) != name) return false;
    // The limit counts code points, not bytes: four kanji take 12 bytes of UTF-8 and pass, while
    // five Latin letters are refused.
    if (codes.empty() || codes.size() > static_cast<size_t>(kMaxNameLength)) return false;
    if (std::all_of(codes.begin(), codes.end(), IsSpace)) return false;
    for (char32_t code : codes) {
        // Control codes, line breaks and tabs among them, are refused even when no font is loaded;
        // the glyph test below needs one.
        if (code < 0x20 || code == 0x7F) return false;
        // The font has one glyph per UTF-16 unit; a code beyond them would draw as code 0.
        if (g_sysFont && (code > 0xFFFF || !g_sysFont->GetGlyphPtr(code))) return false;
    }
    return true;
}

// texts_ holds a finished layout and does not follow names_, so this has to run after each change
// of a name.
void NameEntry::SetNameText(int index) {
    Text::Attribute attribute;
    attribute.width = 576;
    attribute.fontSize = 72;
    PlainTextParser parser(names_[index], true);
    texts_[index].SetText(g_sysFont.get(), &parser, attribute);
    texts_[index].SetLocation(kNameLocations[index]);
    texts_[index].SetTextColor(Color::FromARGB(kNameColor));
}

void NameEntry::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

void NameEntry::Start() {
    pool_.AddTask(std::make_unique<UpdateTask>([this](float frames) {
        // At 0.1 per frame the slide takes about ten frames; the clamp keeps a long frame from
        // carrying the screen past its resting place.
        opening_ = std::min(1.0f, opening_ + kOpenRate * frames);
        return opening_ < 1;
    }));
}

// The slide is skipped, yet the callback still gets 0 and then 1, so the owner sees the same
// sequence as in a normal close.
void NameEntry::Fail() {
    PlaySysSound(SYSSE_ERROR, 1);
    closing_ = true;
    if (callback_) callback_(0);
    if (callback_) callback_(1);
    killed_ = true;
}

int NameEntry::GetTouchButton(int x, int y) {
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const Rect& rect = _btnInfos[i].rect;
        if (static_cast<float>(x) >= rect.origin.x &&
            static_cast<float>(x) < rect.origin.x + rect.size.width &&
            static_cast<float>(y) >= rect.origin.y &&
            static_cast<float>(y) < rect.origin.y + rect.size.height)
            return i;
    }
    return -1;
}

void NameEntry::Then(std::function<void()> action) {
    // The action runs during the pool's update instead of inside the handler that chose it, and
    // returning false makes it run a single time.
    pool_.AddTask(std::make_unique<UpdateTask>([action = std::move(action)](float) {
        action();
        return false;
    }));
}

void NameEntry::Decide(int index) {
    // Once closing_ is set, a late tap or key has no effect, not even a flash or a sound.
    if (index < 0 || index >= BUTTON_COUNT || closing_) return;
    Mover& press = buttons_[static_cast<size_t>(index)].press;
    press.Reset(1);
    press.Start(0, kPressRate, Mover::FLAG_RATE);
    if (index == BUTTON_DECIDE) {
        // Close waits for this voice to finish before it starts the slide out.
        PlaySysVoice(kDecideVoice, 1);
    } else {
        PlaySysSound(SYSSE_DECIDE, 1);
    }
    switch (index) {
        case BUTTON_DECIDE:
            // No second choice while the save runs or the screen closes.
            closing_ = true;
            Then([this] { CloseWithSave(); });
            break;
        case BUTTON_INIT:
            // Only the copies on screen go back to the defaults; the save data changes when the
            // player then decides.
            Then([this] {
                for (int i = 0; i < 2; ++i) {
                    names_[i] = SaveData::defaultName[i];
                    SetNameText(i);
                }
            });
            break;
        case BUTTON_BACK:
            closing_ = true;
            Then([this] { Close(); });
            break;
        default:
            // Maps the two field buttons to name numbers: 3 becomes 0 and 4 becomes 1.
            Then([this, index] { TextInput(index - BUTTON_FAMILY_NAME); });
            break;
    }
}

void NameEntry::CloseWithSave() {
    closing_ = true;
    // Unchanged names skip the save altogether, as does having no save data to write them to.
    if (!g_saveData || (names_[0] == g_saveData->names[0] && names_[1] == g_saveData->names[1])) {
        Close();
        return;
    }
    // Both names must be in place before the save task is made, since it is built from
    // *g_saveData.
    g_saveData->names[0] = names_[0];
    g_saveData->names[1] = names_[1];
    pool_.AddTask(SaveNames([this](bool saved) {
        // The names stay in the save data either way; the next save writes them.
        if (!saved) host::Log("NameEntry : the names could not be written yet");
        // Reached whether or not the save worked, so a failed write cannot leave the screen
        // standing with its input shut off.
        Close();
    }));
}

void NameEntry::Close() {
    closing_ = true;
    bool told = false;
    // The lambda is mutable and keeps its own copy of told from frame to frame. It first waits out
    // the voice, then reports 0 once, and from that same frame lowers opening_ until it reaches 0.
    pool_.AddTask(std::make_unique<UpdateTask>([this, told](float frames) mutable {
        if (!told) {
            if (IsSysVoicePlaying()) return true;
            told = true;
            if (callback_) callback_(0);
        }
        opening_ = std::max(0.0f, opening_ - kOpenRate * frames);
        if (opening_ > 0) return true;
        if (callback_) callback_(1);
        // Set after the last callback, so the owner has been told before the task counts as
        // finished.
        killed_ = true;
        return false;
    }));
}

void NameEntry::TextInput(int index) {
    if (index < 0 || index > 1) return;
    TextInputParam param;
    param.title = kDialogTitle;
    param.message = kDialogMessages[index];
    param.text = names_[index];
    // Offers the default name as the placeholder; the field itself starts with the current name.
    param.placeholder = SaveData::defaultName[index];
    param.maxLength = kMaxNameLength;
    param.callback = [this, index](const char* text) { TakeName(index, text); };
    pool_.AddTask(textInput_(param));
}

void NameEntry::TakeName(int index, const char* text) {
    // A cancelled dialog passes silently, whereas an emptied field arrives as an empty string,
    // fails the check below and plays the error sound.
    if (!text) return;
    if (!IsValidName(text)) {
        host::Log("NameEntry : a name of 1 to %d characters the font can draw is needed; the old one stays",
                  kMaxNameLength);
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    names_[index] = text;
    SetNameText(index);
}

// ---- Input ------------------------------------------------------------------------------------

void NameEntry::Prepare() {
    pool_.Prepare();
}

bool NameEntry::UI(bool active) {
    // The pool is asked first so that a dialog or a running step gets the input before the buttons
    // do.
    const bool free = pool_.UI(active);
    if (!free || closing_) {
        // Cancelling reaches OnCancel, which lets a held button spring back instead of staying
        // pressed under a dialog.
        recognizer_.Cancel();
        return false;
    }
    if (!recognizer_.Update()) ReadKeys();
    return false;
}

void NameEntry::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        Decide(BUTTON_BACK);
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        keysUsed_ = true;
        Decide(cursor_);
        return;
    }
    // Each test takes either key of its pair, and up or left wins when both directions are pressed
    // together.
    const int step = Pad::IsKeyPressed(Pad::KEY_UP | Pad::KEY_LEFT)      ? -1
                     : Pad::IsKeyPressed(Pad::KEY_DOWN | Pad::KEY_RIGHT) ? 1
                                                                         : 0;
    if (step == 0) return;
    const int count = static_cast<int>(std::size(kKeyOrder));
    int at = 0;
    while (at < count && kKeyOrder[at] != cursor_) ++at;
    // The first key shows where the cursor is before moving it.
    const bool shown = keysUsed_;
    // With the cursor on the family name, the first down key only reveals it, and the second moves
    // to the given name. On the back button a further down is clamped to the last place and stays
    // silent.
    if (shown) at = std::clamp(at + step, 0, count - 1);
    keysUsed_ = true;
    if (kKeyOrder[at] != cursor_ || !shown) PlaySysSound(SYSSE_MOVE, 1);
    cursor_ = kKeyOrder[at];
}

void NameEntry::Release() {
    // Makes repeated calls harmless: a scroll releases the button, and the OnEnd that follows
    // finds nothing left to do.
    if (pressed_ < 0) return;
    buttons_[static_cast<size_t>(pressed_)].press.Start(0, kPressRate,
                                                        Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    pressed_ = -1;
}

bool NameEntry::OnBegin(GestureRecognizer*, int x, int y) {
    pressed_ = GetTouchButton(x, y);
    return pressed_ >= 0;
}

void NameEntry::OnEnd(GestureRecognizer*) {
    Release();
}

void NameEntry::OnShowPress(GestureRecognizer*, int, int) {
    if (pressed_ < 0) return;
    Mover& press = buttons_[static_cast<size_t>(pressed_)].press;
    press.Abort();
    press.Start(1, kPressRate, Mover::FLAG_RATE);
}

void NameEntry::OnTap(GestureRecognizer*, int, int) {
    // Between the buttons a tap chooses nothing.
    if (pressed_ < 0) return;
    const int button = pressed_;
    // Cleared before Decide starts its flash; otherwise Release in OnEnd would restart the same
    // mover.
    pressed_ = -1;
    // Hides the keys' cursor after a tap, while cursor_ still remembers the tapped button for the
    // next key.
    keysUsed_ = false;
    cursor_ = button;
    Decide(button);
}

void NameEntry::OnLongPress(GestureRecognizer*, int, int) {}

void NameEntry::OnScroll(GestureRecognizer*, int, int, int, int) {
    Release();
}

void NameEntry::OnFling(GestureRecognizer*, int, int) {}

void NameEntry::OnCancel(GestureRecognizer*) {
    Release();
}

// ---- Frame ------------------------------------------------------------------------------------

void NameEntry::Update(float frames) {
    pool_.Update(frames);
    for (Button& button : buttons_) button.press.Update(frames);
}

void NameEntry::Render() {
    if (atlas_ && opening_ > 0) {
        DisableDepthStencil();
        // The offset runs from a full screen width to nothing: at opening_ 0.25 the picture stands
        // 1920 - 480 = 1440 units to the right.
        const Matrix shift = Matrix::Translation(kScreenWidth - opening_ * kScreenWidth, 0, 0);
        const Matrix projection = ScreenProjection();
        Shaders::SetWVP(shift.Mul(projection));
        DrawSprite(atlas_->GetTextureByName("bg"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        // The names are drawn before the buttons, so the flash of a name field lies over its text.
        for (Text& text : texts_) text.Render(shift, Size(1920, 1080));
        for (int i = 0; i < BUTTON_COUNT; ++i) {
            const Button& button = buttons_[static_cast<size_t>(i)];
            const BtnInfo& info = *button.info;
            const float press = button.press.GetCurrentPos();
            const float lit = std::max(press, keysUsed_ && i == cursor_ ? kCursorGlow : 0.0f);
            const unsigned flash = atlas_->GetTextureByName(info.flash);
            if (!info.sprite) {
                // The button drawn before may have left its zoom in force; name fields slide with
                // the screen but do not zoom.
                Shaders::SetWVP(shift.Mul(projection));
                // Half strength keeps the name readable: the cursor's 0.4 gives an alpha of 0.2, a
                // full press 0.5.
                DrawSprite(flash, info.rect, UVRect{}, AlphaColor(lit * 0.5f), Shaders::BLEND_ALPHA);
                continue;
            }
            // The order matters: zoom about the button's own pivot first, then slide, then
            // project.
            Shaders::SetWVP(Scaling(info.rect, press, info.pivot).Mul(shift).Mul(projection));
            DrawBlendedSprite(atlas_->GetTextureByName(info.sprite), flash, info.rect, UVRect{}, 0xFFFFFFFF,
                              lit, Shaders::BLEND_ALPHA);
        }
        // Takes the slide off again, so that dialogs drawn by the pool stand in their proper
        // place.
        Shaders::SetWVP(projection);
    }
    pool_.Render();
}

std::unique_ptr<Task> CreateNameEntry(std::function<void(int)> callback) {
    return std::make_unique<NameEntry>(std::move(callback));
}

}  // namespace rinto
