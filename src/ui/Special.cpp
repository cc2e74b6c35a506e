/*
 * Runs a scene of eight character pages, each with buttons that play voices, start stories or open
 * a novel chapter. The constructor hands the loading to a First task, whose hooks deliver the
 * atlas, choose the page and, through Start, open the scene to input. Touches and keys meet in the
 * same press methods, which queue the real work as tasks in pool_, so pages and scenes change
 * while the pool is updated and not in the input code. Once leaving_ is set no further input is
 * read. Update also advances the movers that Render turns into positions, fades and the closing
 * curtain.
 */
#include "ui/Special.h"

#include <algorithm>
#include <utility>

#include "adv/ADV.h"
#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/UpdateTask.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "ui/NovelMode.h"
#include "ui/OmakeMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/OmakeModeFirst.h"
#include "ui/SpriteDraw.h"
#include "ui/StoryStart.h"

namespace rinto {

// The same codes as the galleries' tabs.
const char* const Special::_chrtbl[kCharCount] = {"ka", "ke", "ki", "ku", "ko", "ma", "mi", "mu"};

// Rows follow the order of _chrtbl. Values 0 to 4 enable buttons 0 to 4, values 5 and 6 together
// button 5, and values 7 and 8 buttons 6 and 7. An index may serve two rows: 25 and 51 stand in
// both of the first two. The voice names follow no rule that the row number could give, so they
// are spelled out.
const Special::Row Special::_table[kCharCount] = {
    {{9, 10, 25, 43, 51, 9, 10, 72, 64},
     {"SYS_A0003", "SYS_A0004", "SYS_A0005"},
     {10, 11},
     "FREETALK_KAV",
     12},
    {{11, 12, 25, 44, 51, 11, 12, 73, 65},
     {"SYS_B0003", "SYS_B0004", "SYS_B0005"},
     {13, 14},
     "FREETALK_KES",
     15},
    {{13, 14, 26, 45, 52, 13, 14, 74, 66},
     {"SYS_C0003", "SYS_C0004", "SYS_C0005"},
     {16, 17},
     "FREETALK_KIM",
     18},
    {{15, 16, 26, 46, 52, 15, 16, 75, 67},
     {"SYS_D0003", "SYS_D0004", "SYS_D0005"},
     {19, 20},
     "FREETALK_KUR",
     21},
    {{17, 18, 27, 47, 53, 17, 18, 76, 68},
     {"SYS_F0003", "SYS_F0004", "SYS_F0005"},
     {22, 23},
     "FREETALK_KOL",
     24},
    {{19, 20, 27, 48, 53, 19, 20, 77, 69},
     {"SYS_E0003", "SYS_E0004", "SYS_E0005"},
     {25, 26},
     "FREETALK_MAW",
     27},
    {{23, 24, 29, 50, 55, 23, 24, 79, 71},
     {"SYS_H0003", "SYS_H0004", "SYS_H0005"},
     {28, 29},
     "FREETALK_MIZ",
     30},
    {{21, 22, 28, 49, 54, 21, 22, 78, 70},
     {"SYS_G0003B", "SYS_G0005", "SYS_G0006"},
     {31, 32},
     "FREETALK_MUQ",
     33},
};

namespace {

constexpr float kPressRate = 0.2f;
constexpr float kStoryCloseFrames = 120;
constexpr unsigned kDecelerate = 2;
constexpr unsigned kAccelerate = 1;
constexpr float kPageInFrames = 10;
constexpr float kHangHoldFrames = 15;
constexpr float kHangFrames = 30;
constexpr float kPageOutFrames = 10;
constexpr int kDuckFrames = 90;
constexpr int kRestoreFrames = 30;
constexpr int kMusicFadeFrames = 30;
constexpr float kTabX = 24;
constexpr float kTabY = 46;
constexpr float kTabPitch = 113;
constexpr float kTabSize = 112;
constexpr float kBackX = 21;
constexpr float kBackY = 968;
constexpr float kBackSize = 118;
const Point kCentre(0.5f, 0.5f);

bool Inside(int x, int y, float left, float top, float width, float height) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    return fx >= left && fx < left + width && fy >= top && fy < top + height;
}

// Jumps to fully pressed and lets it fade, so even a key press, which has no touch phase before
// it, shows on the button.
void Pulse(Mover& press) {
    press.Reset(1);
    press.Start(0, kPressRate, Mover::FLAG_RATE);
}

bool ValueSet(int index) {
    // Without save data every value counts as unset, which leaves the buttons disabled.
    return g_saveData && g_saveData->system.GetValue(index) != 0;
}

const char* ButtonBase(int button) {
    if (button < 3) return "voice_";
    if (button < 6) return nullptr;  // "ch_" + code + "_"
    return button == 6 ? "manga_" : "novel_";
}

// The matrix is shared by the sprites drawn afterwards, so the plain projection is put back once
// the scaled sprite is drawn.
void DrawZoomed(unsigned sprite, const Rect& rect, const UVRect& uv, uint32_t argb, float press) {
    Shaders::SetWVP(Scaling(rect, press, kCentre).Mul(ScreenProjection()));
    DrawSprite(sprite, rect, uv, argb, Shaders::BLEND_ALPHA);
    Shaders::SetWVP(ScreenProjection());
}

}  // namespace

Special::Special(int character) : recognizer_(this) {
    StoryTrace::Frame();
    StoryTrace::Note("scene Special");
    // Selectors 34 ... 99 come back here with a character past the eight: as from the hub.
    current_ = character >= 0 && character < kCharCount ? character : -1;
    for (int c = 0; c < kCharCount; ++c) {
        const Row& row = _table[c];
        for (int b = 0; b < kButtonCount; ++b) {
            Button& button = pages_[c].buttons[b];
            // Button 5 uses two values, so the later buttons read one place further on: button 6
            // takes values[7]. The states are read once here; a value set later does not enable a
            // button of this scene.
            button.enabled = b == 5 ? ValueSet(row.values[5]) && ValueSet(row.values[6])
                                    : ValueSet(row.values[b < 5 ? b : b + 1]);
            button.on = false;
        }
    }
    OmakeMode::First::Hooks hooks;
    hooks.atlasPath = "/special.txa";
    hooks.setAtlas = [this](std::unique_ptr<TXA4>&& atlas) { SetAtlas(std::move(atlas)); };
    hooks.prepare = [this] { Prepare(); };
    hooks.start = [this] { Start(); };
    pool_.AddTask(std::make_unique<OmakeMode::First>(std::move(hooks)));
}

Special::~Special() = default;

void Special::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

void Special::Prepare() {
    // With no character given, the first page waits at position 0 for Start to bring it in. With
    // one given, the page already stands at 1 and appears without an entrance.
    if (current_ < 0) {
        current_ = 0;
        page_.Reset(0);
        hanging_.Reset(0);
    } else {
        page_.Reset(1);
        hanging_.Reset(1);
    }
}

void Special::BringIn() {
    page_.Reset(0);
    page_.Start(1, kPageInFrames, Mover::FLAG_INTERRUPT | kDecelerate);
    hanging_.Reset(0);
    // The move from 0 to 0 is a pause: the hanging buttons stay up for 15 frames and then take 30
    // to come down, while the page itself needs only 10.
    hanging_.Start(0, kHangHoldFrames, 0);
    hanging_.Start(1, kHangFrames, kDecelerate);
    // This task changes nothing; it only stays in the pool until both movers have come to rest.
    pool_.AddTask(
        std::make_unique<UpdateTask>([this](float) { return page_.IsMoving() || hanging_.IsMoving(); }));
}

void Special::Start() {
    started_ = true;
    // Target 0 is what Prepare leaves when no character was given, so Prepare has to run before
    // this.
    if (page_.GetTargetPos() == 0) BringIn();
    if (g_bgmPlayer) g_bgmPlayer->Play(0, 0, 1.0f, kMusicFadeFrames);
}

void Special::ChangeChar(int character) {
    if (character < 0 || character >= kCharCount) return;
    // The tab answers even when its page is already showing; only the page change is skipped then.
    Pulse(pages_[character].tabPress);
    if (character == current_) return;
    // The page runs on from 1 to 2 instead of back to 0, so RenderPage moves it out on the side
    // opposite to its entrance.
    page_.Start(2, kPageOutFrames, Mover::FLAG_INTERRUPT | kAccelerate);
    hanging_.Start(0, kPageOutFrames, Mover::FLAG_INTERRUPT | kAccelerate);
    pool_.AddTask(std::make_unique<UpdateTask>([this, character](float) {
        // The character is swapped only after both movers have stopped, because RenderPage draws
        // whatever current_ names and would otherwise switch pages in mid-movement.
        if (page_.IsMoving() || hanging_.IsMoving()) return true;
        current_ = character;
        cursor_ = 0;
        BringIn();
        return false;
    }));
}

void Special::Decide(int button) {
    // The action runs once, when the pool updates the task, and reads current_ at that moment.
    // Buttons 0 to 2 are voices, 3 and 4 stories, 5 the free talk, 6 the picture story and 7 the
    // novel.
    pool_.AddTask(std::make_unique<UpdateTask>([this, button](float) {
        const Row& row = _table[current_];
        if (button < 3) {
            StartVoice(row.voices[button]);
        } else if (button < 5) {
            StartADV(row.stories[button - 3]);
        } else if (button == 5) {
            StartVoice(row.freeTalk);
        } else if (button == 6) {
            StartADV(row.pictureStory);
        } else if (!g_script || !g_script->GetNovelInfo(current_)) {
            // The scenario has fewer chapters than characters.
            host::Log("Special : no novel chapter %d", current_);
            PlaySysSound(SYSSE_ERROR, 1);
        } else {
            leaving_ = true;
            voice_.Stop();
            if (g_bgmPlayer) g_bgmPlayer->Stop(static_cast<int>(kStoryCloseFrames));
            // The music stop and the fade to black are given the same 120 frames. The task below
            // waits for the black to finish before it changes the scene, and leaving_ keeps input
            // out meanwhile.
            black_.Start(1, kStoryCloseFrames, Mover::FLAG_INTERRUPT);
            const int chapter = current_;
            pool_.AddTask(std::make_unique<UpdateTask>([this, chapter](float) {
                if (black_.IsMoving()) return true;
                ChangeScene(CreateNovelMode(chapter));
                return false;
            }));
        }
        return false;
    }));
}

void Special::StartADV(int selector) {
    leaving_ = true;
    voice_.Stop();
    // Back to idle, so that Update neither starts a voice still waiting nor raises the music again
    // when it finds the voice stopped.
    voiceState_ = VOICE_IDLE;
    pool_.AddTask(CreateStoryStart(selector, black_, bands_));
}

// Does not play the voice yet: it starts the music's fade and leaves VOICE_WAITING for Update,
// which plays the file when the volume has stopped moving. A second request replaces the path and
// goes through the same wait.
void Special::StartVoice(const char* name) {
    voicePath_ = std::string("special/") + name;
    voiceState_ = VOICE_WAITING;
    voice_.Stop();
    if (g_bgmPlayer) g_bgmPlayer->SetVolume(0, kDuckFrames);
}

void Special::Exit() {
    leaving_ = true;
    Pulse(backPress_);
    voice_.Stop();
    pool_.AddTask(std::make_unique<UpdateTask>([](float) {
        ChangeScene(CreateOmakeMode(OmakeMode::TYPE_SPECIAL));
        return false;
    }));
}

// The offsets allow for the first index of each group: buttons 3, 4 and 5 start at x 207, 442 and
// 677, and buttons 6 and 7 at y 41 and 262. Drawing and touch both use these bounds, so they stay
// in step.
Rect Special::GetButtonBounds(int button) {
    const float i = static_cast<float>(button);
    if (button < 3) return Rect(205 + 178 * i, 689, 166, 96);
    if (button < 6) return Rect(235 * i - 498, 796, 222, 233);
    return Rect(1571, 221 * i - 1285, 177, 177);
}

// One number names any target: a tab by its character index, a button by kButtonBase plus its
// index, then kBack, or -1 for a miss. PressOf and Press decode the same scheme and must change
// with it.
int Special::GetTouchItem(int x, int y) const {
    for (int j = 0; j < kCharCount; ++j) {
        if (Inside(x, y, kTabX, kTabY + kTabPitch * static_cast<float>(j), kTabSize, kTabSize)) return j;
    }
    for (int i = 0; i < kButtonCount; ++i) {
        const Rect r = GetButtonBounds(i);
        if (Inside(x, y, r.origin.x, r.origin.y, r.size.width, r.size.height)) return kButtonBase + i;
    }
    if (Inside(x, y, kBackX, kBackY, kBackSize, kBackSize)) return kBack;
    return -1;
}

Mover* Special::PressOf(int target) {
    if (target == kBack) return &backPress_;
    if (target >= 0 && target < kCharCount) return &pages_[target].tabPress;
    // Buttons belong to the current page, so there is none to press until current_ has been set.
    if (target >= kButtonBase && target < kButtonBase + kButtonCount && current_ >= 0)
        return &pages_[current_].buttons[target - kButtonBase].press;
    return nullptr;
}

void Special::PressButton(int button) {
    Button& b = pages_[current_].buttons[button];
    Pulse(b.press);
    // A disabled button still pulses but answers with the error sound and starts nothing.
    if (!b.enabled) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    // Only buttons 6 and 7 show this state, as RenderPage picks an "on" sprite for no others.
    b.on = true;
    PlaySysSound(SYSSE_DECIDE, 1);
    Decide(button);
}

void Special::Press(int target) {
    if (target == kBack) {
        PlaySysSound(SYSSE_DECIDE, 1);
        Exit();
    } else if (target >= 0 && target < kCharCount) {
        PlaySysSound(SYSSE_DECIDE, 1);
        ChangeChar(target);
    } else if (target >= kButtonBase && target < kButtonBase + kButtonCount) {
        PressButton(target - kButtonBase);
    }
}

void Special::ReadKeys() {
    if (Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        PlaySysSound(SYSSE_CANCEL, 1);
        Exit();
        return;
    }
    // The chain handles one key a frame, with up and down before left and right. The range tests
    // stand here as well as in ChangeChar so that no move sound plays at either end.
    if (Pad::IsKeyPressed(Pad::KEY_UP) && current_ > 0) {
        PlaySysSound(SYSSE_MOVE, 1);
        ChangeChar(current_ - 1);
    } else if (Pad::IsKeyPressed(Pad::KEY_DOWN) && current_ < kCharCount - 1) {
        PlaySysSound(SYSSE_MOVE, 1);
        ChangeChar(current_ + 1);
    } else if (Pad::IsKeyPressed(Pad::KEY_LEFT) && cursor_ > 0) {
        PlaySysSound(SYSSE_MOVE, 1);
        --cursor_;
    } else if (Pad::IsKeyPressed(Pad::KEY_RIGHT) && cursor_ < kButtonCount - 1) {
        PlaySysSound(SYSSE_MOVE, 1);
        ++cursor_;
    } else if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        PressButton(cursor_);
    }
}

// ---- Gestures -------------------------------------------------------------------------------

bool Special::OnBegin(GestureRecognizer*, int x, int y) {
    target_ = GetTouchItem(x, y);
    return target_ != -1;
}

void Special::OnEnd(GestureRecognizer*) {
    target_ = -1;
}

void Special::OnShowPress(GestureRecognizer*, int, int) {
    if (Mover* press = PressOf(target_))
        press->Start(1, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

void Special::OnTap(GestureRecognizer*, int, int) {
    // The key cursor follows the touch, so the keys carry on from the button last tapped.
    if (target_ >= kButtonBase && target_ < kButtonBase + kButtonCount) cursor_ = target_ - kButtonBase;
    Press(target_);
}

void Special::OnLongPress(GestureRecognizer*, int, int) {}

void Special::OnScroll(GestureRecognizer*, int, int, int, int) {
    // A touch that turns into a scroll lets the pressed look fade and forgets its target, so
    // nothing is triggered by it afterwards.
    if (Mover* press = PressOf(target_))
        press->Start(0, kPressRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    target_ = -1;
}

void Special::OnFling(GestureRecognizer*, int, int) {}

void Special::OnCancel(GestureRecognizer*) {}

// ---- Frame ----------------------------------------------------------------------------------

void Special::Update(float frames) {
    pool_.Prepare();
    if (pool_.UI(true) && started_ && !leaving_) {
        // The keys are read only in frames where no gesture took the input.
        if (!recognizer_.Update()) ReadKeys();
    } else {
        recognizer_.Cancel();
    }
    pool_.Update(frames);
    backPress_.Update(frames);
    for (PageInfo& page : pages_) {
        page.tabPress.Update(frames);
        for (Button& button : page.buttons) button.press.Update(frames);
    }
    page_.Update(frames);
    hanging_.Update(frames);
    black_.Update(frames);
    bands_.Update(frames);
    voice_.Update(frames);
    const int music = g_bgmPlayer ? g_bgmPlayer->GetStatus() : 0;
    // Without a music player the status is 0, so a waiting voice starts at once. Otherwise it
    // waits out the 90-frame fade, and the music comes back over 30 frames after the voice ends.
    if (voiceState_ == VOICE_WAITING && !(music & BGMPlayer::STATUS_VOLUME_MOVING)) {
        voice_.Play(voicePath_, 1.0f, 0);
        voiceState_ = VOICE_PLAYING;
    } else if (voiceState_ == VOICE_PLAYING && !(voice_.GetStatus() & 2)) {
        if (g_bgmPlayer) g_bgmPlayer->SetVolume(1, kRestoreFrames);
        voiceState_ = VOICE_IDLE;
    }
}

void Special::RenderPage(const TXA4* atlas) const {
    const char* code = _chrtbl[current_];
    const std::string prefix(code);
    // Position 0 is before the entrance, 1 in place and 2 gone: alpha runs 0, 1, 0, and dx runs
    // -1020, 0, 1020. The character picture travels the other way, from x 1716 through 816 to -84.
    const float s = page_.GetCurrentPos();
    const float alpha = s <= 1 ? s : 2 - s;
    const float dx = -1020 * (1 - s);
    // At hanging position 0 the two right-hand buttons and their chain are 438 units higher, which
    // puts button 7 at y -176 instead of 262.
    const float dy = 438 * (1 - hanging_.GetCurrentPos());
    const uint32_t white = AlphaColor(std::clamp(alpha, 0.0f, 1.0f));
    DrawSprite(OmakeSprite(atlas, ("prof_" + prefix).c_str()), Rect(200 + dx, 40, 984, 648), UVRect{}, white,
               Shaders::BLEND_ALPHA);
    DrawSprite(OmakeSprite(atlas, ("char_" + prefix).c_str()), Rect(816 + 900 * (1 - s), 0, 1104, 1080),
               UVRect{}, white, Shaders::BLEND_ALPHA);
    const PageInfo& page = pages_[current_];
    for (int i = 0; i < kButtonCount; ++i) {
        const Button& button = page.buttons[i];
        const char* base = ButtonBase(i);
        std::string name = base ? base : "ch_" + prefix + "_";
        // This gives names such as "voice_normal", "ch_ka_disabled" or "manga_on".
        name += i >= 6 && button.on ? "on" : (button.enabled ? "normal" : "disabled");
        const unsigned sprite = OmakeSprite(atlas, name.c_str());
        Rect bounds = GetButtonBounds(i);
        const float press = std::clamp(button.press.GetCurrentPos(), 0.0f, 1.0f);
        if (i < 6) {
            bounds.origin.x += dx;
            // Three buttons share one sprite, a third of its width each: buttons 1 and 4 both take
            // the middle third.
            const float u = static_cast<float>(i < 3 ? i : i - 3) / 3;
            // The button under the cursor never drops below 0.3, which keeps it marked at rest
            // while a press can still go up to 1.
            const float lit = i == cursor_ ? std::max(press, 0.3f) : press;
            DrawZoomed(sprite, bounds, UVRect{u, 0, u + 1.0f / 3, 1}, white, lit);
        } else {
            bounds.origin.y -= dy;
            const float lit = i == cursor_ ? std::max(press, 0.3f) : press;
            DrawZoomed(sprite, bounds, UVRect{}, 0xFFFFFFFF, lit);
        }
    }
    const unsigned chain = OmakeSprite(atlas, "chain");
    DrawSprite(chain, Rect(1648, -dy, 32, 64), UVRect{0, 0, 1, 0.5f}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
    // Drawn after the buttons, this piece bridges the gap between button 6, ending at y 218, and
    // button 7, starting at 262.
    DrawSprite(chain, Rect(1648, 208 - dy, 32, 64), UVRect{0, 0.5f, 1, 1}, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
}

void Special::Render() {
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    // Until the atlas has arrived and a page is chosen, only the curtain and the pool's tasks are
    // drawn.
    if (atlas_ && current_ >= 0) {
        const TXA4* atlas = atlas_.get();
        DrawSprite(OmakeSprite(atlas, "bg"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        // The page comes before the two side frames, so its moving parts pass beneath them.
        RenderPage(atlas);
        DrawSprite(OmakeSprite(atlas, "waku_left"), Rect(0, 0, 160, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        DrawSprite(OmakeSprite(atlas, "waku_right"), Rect(1760, 0, 160, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        for (int j = 0; j < kCharCount; ++j) {
            const std::string name = std::string("tab_") + _chrtbl[j] + (j == current_ ? "_on" : "_off");
            const Rect rect(kTabX, kTabY + kTabPitch * static_cast<float>(j), kTabSize, kTabSize);
            DrawZoomed(OmakeSprite(atlas, name.c_str()), rect, UVRect{}, 0xFFFFFFFF,
                       std::clamp(pages_[j].tabPress.GetCurrentPos(), 0.0f, 1.0f));
        }
        DrawSprite(OmakeSprite(atlas, "tab_waku"), Rect(22, 44, 116, 907), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_ALPHA);
        DrawZoomed(OmakeSprite(atlas, "back"), Rect(kBackX, kBackY, kBackSize, kBackSize), UVRect{},
                   0xFFFFFFFF, std::clamp(backPress_.GetCurrentPos(), 0.0f, 1.0f));
    }
    // The curtain covers the whole scene, but the pool's tasks are drawn over it.
    DrawStoryCurtain(bands_.GetCurrentPos(), black_.GetCurrentPos());
    pool_.Render();
}

SceneFactory CreateSpecial(int character) {
    // The scene is built only when the factory is called, so the character is captured by value.
    return [character] { return static_cast<Scene*>(new Special(character)); };
}

}  // namespace rinto
