/*
 * Runs a screen as a chain of tasks in pool_, which share the title's members as their state. The
 * constructor queues First, which calls Prepare and then Start; Start reaches MenuItemIn directly
 * or by way of PressStart. MenuItemIn waits for the slides, then queues the input task around
 * Main. A choice by key or tap goes through MenuItemOut, which sets menuOut_ to end that input
 * task and calls Decide once the banner has settled. A menu opened there reports to ReturnMenu,
 * which brings the input back.
 */
#include "ui/Title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "adv/ADV.h"
#include "adv/StoryTrace.h"
#include "app/Application.h"
#include "app/Pad.h"
#include "app/PlatformServices.h"
#include "app/UITask.h"
#include "app/UpdateTask.h"
#include "base/Rect.h"
#include "base/Settings.h"
#include "delivery/SimpleDownloader.h"
#include "graphics/RenderState.h"
#include "graphics/TXA4.h"
#include "save/SaveData.h"
#include "script/Script.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "sound/SystemVoice.h"
#include "storage/CachedFile.h"
#include "storage/Mount.h"
#include "ui/AlertDialog.h"
#include "ui/ConfigMenu.h"
#include "ui/NameEntry.h"
#include "ui/OmakeMode.h"
#include "ui/OmakeModeDraw.h"
#include "ui/SaveMenu.h"
#include "ui/SpriteDraw.h"
#include "ui/StoryStart.h"
#include "ui/TitleFirst.h"
#include "ui/TitlePressStart.h"

namespace rinto {

// In menu order: new game, load, configuration, name entry, extras.
const Title::ItemInfo Title::_menupos[] = {
    {ITEM_NEW_GAME, Point(1344, 568), Size(128, 440), 1},
    {ITEM_LOAD, Point(1180, 568), Size(128, 440), 7},
    {ITEM_CONFIG, Point(1016, 568), Size(128, 440), 8},
    {ITEM_NAME_ENTRY, Point(852, 568), Size(128, 440), 3},
    {ITEM_EXTRAS, Point(400, 580), Size(240, 368), 2},
};

namespace {

constexpr float kBannerWidth = 128;
// Taller than the 440 units of touch height by the 40 of a lift: a banner raised from 568 to 528
// ends at 1008, just where its touch area ends.
constexpr float kBannerHeight = 480;
constexpr float kRaiseRate = 4;
constexpr float kRaiseHoldFrames = 10;
constexpr float kMenuMoveFrames = 20;
constexpr float kHighlightRate = 0.1f;
constexpr float kSubMenuFade = 0.75f;
constexpr float kFadeRate = 0.15f;
// Has to equal the 60 / 4 of SparkleFrame, or the wrap to the first picture in RenderLogo would
// come at the wrong frame.
constexpr int kSparkleFrames = 15;
constexpr float kDebugCornerWidth = 400;
constexpr float kDebugCornerHeight = 96;

// The debug menu's buttons, in order; the last one cancels.
enum DEBUG_ACTION { DEBUG_TEST_MODE, DEBUG_ALL_CLEAR, DEBUG_UNLOCK_ALL, DEBUG_CANCEL };
// System values the debug menu sets to 1: those of every ending, and those of the extras.
constexpr int kClearedValues = 120;
constexpr int kUnlockFirst = 150;
// Exclusive: the last value set is 229.
constexpr int kUnlockEnd = 230;
// The scenario selector of the test story.
constexpr int kTestSelector = -1;

// Gives 0 without an atlas, so a caller needs no check of its own.
unsigned Sprite(const TXA4* atlas, const char* name) {
    return atlas ? atlas->GetTextureByName(name) : 0;
}

}  // namespace

// Null for a type the table lacks, such as 4. The result points into the static table and stays
// valid.
const Title::ItemInfo* Title::GetItemInfo(int type) {
    for (const ItemInfo& info : _menupos) {
        if (info.type == type) return &info;
    }
    return nullptr;
}

Title::Title(int item) : recognizer_(this) {
    testBuild_ = IsTestVersion();
    // Comes before First is made, because the cursor it sets tells First whether the title opens
    // on its menu.
    InitMenu(item);
    StoryTrace::Frame();
    StoryTrace::Note("scene Title");
    pool_.AddTask(std::make_unique<First>(this, cursor_ >= 0));
}

// Defined here, where TXA4 is a complete type; the header only declares it, and atlas_ needs the
// full type to delete it.
Title::~Title() = default;

// Builds items_ in table order, so an index is a menu position and not a type: the configuration
// has index 2 but type 3. The cursor, the touches and Decide all work with the index.
void Title::InitMenu(int item) {
    items_.clear();
    for (const ItemInfo& info : _menupos) {
        MenuItem entry;
        entry.type = info.type;
        items_.push_back(entry);
    }
    MenuItemInit(true);
    cursor_ = -1;
    if (item < 0) return;
    // A type that is not in the menu falls back to the first item.
    cursor_ = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].type == item) cursor_ = static_cast<int>(i);
    }
}

// The title owns the atlas from here on; GetAtlas only lends it.
void Title::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

void Title::MenuItemInit(bool hidden) {
    for (MenuItem& item : items_) {
        item.slide.Reset(hidden ? kHiddenSlide : 0);
        item.highlight.Reset(0);
    }
}

// A fresh title keeps its items hidden as InitMenu left them. One that opens on its menu gets the
// logo and the banners at their final places now, so the dissolve already shows the finished menu.
void Title::Prepare() {
    if (cursor_ < 0) {
        if (g_bgmPlayer) g_bgmPlayer->Stop(30);
        logo_.Reset(kLogoStart);
        return;
    }
    logo_.Reset(kLogoMenu);
    MenuItemInit(false);
}

void Title::Start() {
    started_ = true;
    if (cursor_ >= 0) {
        MenuItemIn();
        PlayBGM();
        return;
    }
    pool_.AddTask(std::make_unique<PressStart>(this));
    PlaySysVoice(0, 1);
    // The music waits for the title call to end.
    pool_.AddTask(std::make_unique<UpdateTask>(
        [this](float) {
            // True keeps the task for another frame, false ends it; the other waiting steps in
            // this class work the same way.
            if (IsSysVoicePlaying()) return true;
            PlayBGM();
            return false;
        },
        false));
}

void Title::PlayBGM() {
    if (g_bgmPlayer) g_bgmPlayer->Play(0, 0, 1, 0);
}

// Serves the first entrance, the return from a menu and a choice that could not be opened. Input
// starts only after every slide has come to rest.
void Title::MenuItemIn() {
    logo_.Start(kLogoMenu, kMenuMoveFrames, 2);
    for (MenuItem& item : items_) item.slide.Start(0, kMenuMoveFrames, Mover::FLAG_INTERRUPT | 2);
    // Cleared before the input task can run: Main returns false while this is set, and the new
    // task would end at once.
    menuOut_ = false;
    pool_.AddTask(std::make_unique<UpdateTask>([this](float) {
        if (IsMenuMoving()) return true;
        // After the "start" prompt there is no cursor yet, and the highlight below needs a valid
        // index.
        if (cursor_ < 0) cursor_ = 0;
        Mover& highlight = items_[static_cast<size_t>(cursor_)].highlight;
        // Drops whatever fade is still under way, as the next move does not carry FLAG_INTERRUPT.
        highlight.Abort();
        highlight.Start(1, 10, 0);
        debugVisible_ = true;
        // A menu that went out and came back in before its input task noticed keeps that one.
        if (mainCount_ == 0) {
            // Counted when the task is queued, not when it first runs, so a second entrance cannot
            // add another one.
            ++mainCount_;
            pool_.AddTask(std::make_unique<UITask>([this](bool& active) {
                if (Main(active)) return true;
                --mainCount_;
                return false;
            }));
        }
        return false;
    }));
}

// Needs a valid index. Only the chosen banner moves; the others stay in place behind the menu that
// opens.
void Title::MenuItemOut(int index) {
    const ItemInfo* info = GetItemInfo(items_[static_cast<size_t>(index)].type);
    StopSysVoice();
    if (info) PlaySysVoice(info->voice, 1);
    Mover& slide = items_[static_cast<size_t>(index)].slide;
    slide.Start(kRaisedSlide, kRaiseRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    // A relative move of 0 over 10 frames holds the banner at -40. IsMenuMoving stays true
    // meanwhile, which delays Decide by that pause.
    slide.Start(0, kRaiseHoldFrames, Mover::FLAG_RELATIVE);
    menuOut_ = true;
    debugVisible_ = false;
    // Gestures that still arrive for this press find no item and leave the lifted banner alone.
    pressed_ = -1;
    pool_.AddTask(std::make_unique<UpdateTask>([this, index](float) {
        if (IsMenuMoving()) return true;
        Decide(index);
        return false;
    }));
}

// Looks at the slides only; a highlight still fading does not hold up the menu.
bool Title::IsMenuMoving() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const MenuItem& item) { return item.slide.IsMoving(); });
}

void Title::SetCursor(int index) {
    // Choosing the same item again must not restart its fade. An index out of range is ignored, so
    // -1 cannot take the cursor away here.
    if (index == cursor_ || index < 0 || index >= static_cast<int>(items_.size())) return;
    if (cursor_ >= 0) {
        Mover& old = items_[static_cast<size_t>(cursor_)].highlight;
        old.Abort();
        old.Start(0, kHighlightRate, Mover::FLAG_RATE);
    }
    Mover& highlight = items_[static_cast<size_t>(index)].highlight;
    highlight.Abort();
    highlight.Start(1, kHighlightRate, Mover::FLAG_RATE);
    cursor_ = index;
}

// Runs once per frame from the input task; the result says whether that task lives on.
bool Title::Main(bool& active) {
    if (!active) {
        // Drops a half-finished gesture when something else has the input, so it cannot end as a
        // tap later.
        recognizer_.Cancel();
        return !menuOut_;
    }
    // The order matters: Update may deliver a tap that sends the menu out, and menuOut_ read after
    // it keeps a key of the same frame from choosing a second time.
    if (!recognizer_.Update() && !menuOut_) ReadKeys();
    active = false;
    return !menuOut_;
}

void Title::ReadKeys() {
    const int last = static_cast<int>(items_.size()) - 1;
    // The banners run right to left in menu order.
    int next = cursor_;
    if (Pad::IsKeyPressed(Pad::KEY_LEFT)) next = std::min(cursor_ + 1, last);
    // Starts from cursor_ again, so right wins when both keys are pressed: from item 1 the cursor
    // goes to 0. The ends clamp instead of wrapping, and a key pressed there makes no sound.
    if (Pad::IsKeyPressed(Pad::KEY_RIGHT)) next = std::max(cursor_ - 1, 0);
    if (next != cursor_) {
        PlaySysSound(SYSSE_MOVE, 1);
        SetCursor(next);
        // A move uses up the frame, so a decide key pressed together with it does not choose the
        // new item.
        return;
    }
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE) && cursor_ >= 0) MenuItemOut(cursor_);
}

void Title::Raise(int index) {
    items_[static_cast<size_t>(index)].slide.Start(kRaisedSlide, kRaiseRate,
                                                   Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

void Title::Lower(int index) {
    items_[static_cast<size_t>(index)].slide.Start(0, kRaiseRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
}

// Called once the chosen banner has settled. The menu has no input by now, so each case must
// either leave the title or see that MenuItemIn runs again.
void Title::Decide(int index) {
    switch (items_[static_cast<size_t>(index)].type) {
        case ITEM_NEW_GAME:
            StartADV(0);
            break;
        case ITEM_LOAD:
            // The callback may hold the title's pointer because the menu lives in pool_, which is
            // destroyed before the other members.
            OpenMenu(CreateLoadMenu([this](int result) { ReturnMenu(result); }));
            break;
        case ITEM_NAME_ENTRY:
            OpenMenu(CreateNameEntry([this](int result) { ReturnMenu(result); }));
            break;
        case ITEM_CONFIG:
            OpenMenu(CreateConfigMenu([this](int result) { ReturnMenu(result); }));
            break;
        case ITEM_EXTRAS:
            if (SceneFactory extras = CreateOmakeMode(-1)) {
                ChangeScene(extras);
            } else {
                // No extras to show: bringing the menu back also clears menuOut_, without which
                // the title would stay without input.
                PlaySysSound(SYSSE_ERROR, 1);
                MenuItemIn();
            }
            break;
        default:
            break;
    }
}

void Title::OpenMenu(std::unique_ptr<Task> menu) {
    if (!menu) {
        PlaySysSound(SYSSE_ERROR, 1);
        MenuItemIn();
        return;
    }
    // Darkens the title but not the opened menu, since Render draws the curtain before the pool's
    // tasks.
    black_.Start(kSubMenuFade, kFadeRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    pool_.AddTask(std::move(menu));
}

void Title::ReturnMenu(int result) {
    // Other results leave the menu out and the title dark.
    if (result != 1) return;
    black_.Start(0, kFadeRate, Mover::FLAG_INTERRUPT | Mover::FLAG_RATE);
    MenuItemIn();
}

void Title::StartADV(int selector) {
    // The debug menu can get here without MenuItemOut, so the input is ended here as well.
    menuOut_ = true;
    debugVisible_ = false;
    // These two movers are what Render turns into the curtain over the title.
    pool_.AddTask(CreateStoryStart(selector, black_, bands_));
}

int Title::GetTouchItem(int x, int y) const {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Tested before the items, and whether or not the debug picture is showing.
    if (testBuild_ && fx < kDebugCornerWidth && fy < kDebugCornerHeight) return kDebugCorner;
    for (size_t i = 0; i < items_.size(); ++i) {
        const ItemInfo* info = GetItemInfo(items_[i].type);
        if (!info) continue;
        // The left and top edges count, the right and bottom ones do not. The area stays at the
        // resting place while a banner is lifted. At y 600, x 1200 lies in 1180 to 1308 and gives
        // index 1, while x 1320 falls in the gap before 1344 and gives -1.
        if (fx >= info->position.x && fx < info->position.x + info->touch.width && fy >= info->position.y &&
            fy < info->position.y + info->touch.height) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Gestures -------------------------------------------------------------------------------

bool Title::OnBegin(GestureRecognizer*, int x, int y) {
    pressed_ = GetTouchItem(x, y);
    // Accepts the debug corner too, as 100 is not negative. Every handler that uses pressed_ as an
    // index therefore has to rule that value out first.
    return pressed_ >= 0;
}

void Title::OnEnd(GestureRecognizer*) {
    pressed_ = -1;
}

void Title::OnShowPress(GestureRecognizer*, int, int) {
    if (pressed_ < 0 || pressed_ == kDebugCorner) return;
    Raise(pressed_);
    SetCursor(pressed_);
}

void Title::OnTap(GestureRecognizer*, int, int) {
    if (pressed_ == kDebugCorner) {
        DebugMenu();
        return;
    }
    if (pressed_ < 0) return;
    // A quick tap may come without OnShowPress, so the lift and the cursor are set here too.
    Raise(pressed_);
    SetCursor(pressed_);
    // After SetCursor, cursor_ equals the pressed index.
    MenuItemOut(cursor_);
}

void Title::OnLongPress(GestureRecognizer*, int, int) {}

void Title::OnScroll(GestureRecognizer*, int, int, int, int) {
    if (pressed_ < 0 || pressed_ == kDebugCorner) return;
    Lower(pressed_);
    // Once the finger has moved, the press is given up: a later tap finds -1 and chooses nothing.
    // The cursor stays on the item.
    pressed_ = -1;
}

void Title::OnFling(GestureRecognizer*, int, int) {}

// An item already chosen is left lifted, because MenuItemOut owns its slide until Decide.
void Title::OnCancel(GestureRecognizer*) {
    // A press the menu lost to a dialog or a blocking step settles again.
    if (pressed_ >= 0 && pressed_ != kDebugCorner && !menuOut_) Lower(pressed_);
}

// ---- Debug menu -----------------------------------------------------------------------------

void Title::DebugMenu() {
    if (!testBuild_) return;
    AlertDialogParam param;
    param.message = "♥♥♥ Debug Menu ♥♥♥@r@z80.選択してください。";
    // The buttons have to be added in the order of DEBUG_ACTION, which the callback compares their
    // index with.
    param.AddButton("テストモード起動");
    param.AddButton("オールクリア状態に");
    param.AddButton("CG,BGM 全取得");
    param.AddButton("キャンセル");
    // Confirming the dialog without moving first changes nothing.
    param.selected = DEBUG_CANCEL;
    param.callback = [this](int phase, int button) {
        if (phase != 1) return;
        switch (button) {
            case DEBUG_TEST_MODE:
                DebugTestMode();
                break;
            case DEBUG_ALL_CLEAR:
                DebugAllClear();
                break;
            case DEBUG_UNLOCK_ALL:
                DebugUnlockAll();
                break;
            default:
                break;
        }
    };
    pool_.AddTask(CreateAlertDialog(param));
}

void Title::DebugTestMode() {
    // The menu stays out while the test data arrive.
    menuOut_ = true;
    debugVisible_ = false;
    // Flushes, mounts and only then starts the story, so that its files are looked up in the new
    // archives.
    const auto remountAndStart = [this](const std::string& directory) {
        // A test story may come with archives the ones in the cache would hide.
        CachedFile::Flush();
        // Checked before back(), which must not be called on an empty string.
        if (directory.empty()) {
            MountAll();
        } else {
            // Ensures exactly one added slash: "data" becomes "data/", and "data/" stays as it is.
            MountAll(directory.back() == '/' ? directory : directory + '/');
        }
        StartADV(kTestSelector);
    };
    // Developers' runs mount a folder of built archives: there is nothing to download.
    const std::string directory = Settings::Get("asset-dir");
    if (!directory.empty()) {
        remountAndStart(directory);
        return;
    }
    // The callback holds a copy of the lambda, since the local one is gone by the time the
    // download ends.
    pool_.AddTask(CreateDownloader([remountAndStart] { remountAndStart(""); }, {"*"}));
}

void Title::DebugAllClear() {
    if (g_saveData) {
        for (int i = 0; i < kClearedValues; ++i) g_saveData->system.SetValue(i, 1);
    }
    // Starts afresh from the prompt, with or without save data.
    ChangeScene(CreateTitle(-1));
}

void Title::DebugUnlockAll() {
    if (!g_saveData) return;
    AchieveData& achieve = g_saveData->achieve;
    // Without a script there are no counts to go by, and only the system values below are set.
    if (const Script* script = g_script.get()) {
        for (int i = 0; i < script->GetPictureCount(); ++i)
            AchieveData::Mark(achieve.pictureFlags, static_cast<u32>(i));
        for (int i = 0; i < script->GetMusicCount(); ++i) {
            // Marks the entry's index and, below, its own number, as the two can differ. A
            // negative number is skipped, because as a u32 -1 would become 4294967295.
            AchieveData::Mark(achieve.musicFlags, static_cast<u32>(i));
            const MusicInfo* music = script->GetMusicInfo(i);
            if (music && music->number >= 0)
                AchieveData::Mark(achieve.musicFlags, static_cast<u32>(music->number));
        }
        // A word met sets its even bit; opening it (odd) stays the player's.
        for (int i = 0; i < script->GetWordCount(); ++i)
            AchieveData::Mark(achieve.tipsFlags, static_cast<u32>(2 * i));
    }
    for (int i = kUnlockFirst; i < kUnlockEnd; ++i) g_saveData->system.SetValue(i, 1);
    PlaySysSound(SYSSE_DECIDE, 1);
}

// ---- Frame ----------------------------------------------------------------------------------

void Title::Update(float frames) {
    pool_.Prepare();
    pool_.UI(true);
    pool_.Update(frames);
    black_.Update(frames);
    bands_.Update(frames);
    logo_.Update(frames);
    for (MenuItem& item : items_) {
        item.slide.Update(frames);
        item.highlight.Update(frames);
    }
    // Counts calls, not the frames passed in, so the sparkle advances one step per update.
    ++frameCount_;
}

// Each picture lasts 4 counts: 57 gives picture 14, and 60 is back at 0.
int Title::SparkleFrame(long frameCount) {
    return static_cast<int>((frameCount % 60) / 4);
}

// Rises 0, 0.25, 0.5, 0.75 and drops to 0 just as SparkleFrame moves on, so the next picture takes
// over without a jump. At 57 it is 0.25.
float Title::SparkleBlend(long frameCount) {
    return static_cast<float>(frameCount % 4) * 0.25f;
}

void Title::Render() {
    // Without depth testing the order of the calls decides what covers what: background, items,
    // frame, logo, curtain, tasks.
    DisableDepthStencil();
    SetCullingMode(0);
    Shaders::SetWVP(ScreenProjection());
    // Until First has handed over the atlas, only the curtain and the tasks are drawn.
    if (atlas_) {
        DrawSprite(Sprite(atlas_.get(), "bg"), Rect(144, 80, 1632, 944), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_OPAQUE);
        RenderItems();
        DrawSprite(Sprite(atlas_.get(), "waku"), Rect(0, 0, 1920, 1080), UVRect{}, 0xFFFFFFFF,
                   Shaders::BLEND_ALPHA);
        RenderLogo();
        if (testBuild_ && debugVisible_) {
            DrawSprite(Sprite(atlas_.get(), "debug"), Rect(0, 0, 480, 96), UVRect{}, 0xFFFFFFFF,
                       Shaders::BLEND_ALPHA);
        }
    }
    DrawStoryCurtain(bands_.GetCurrentPos(), black_.GetCurrentPos());
    pool_.Render();
}

void Title::RenderItems() {
    const unsigned banners = Sprite(atlas_.get(), "menu");
    for (const MenuItem& item : items_) {
        const ItemInfo* info = GetItemInfo(item.type);
        if (!info) continue;
        const float slide = item.slide.GetCurrentPos();
        // The cursor's item is lit: it is what the keys choose.
        const float highlight = std::clamp(item.highlight.GetCurrentPos(), 0.0f, 1.0f);
        // The extras picture stays where it is and reads the slide as brightness instead: above 0
        // it is a fade-in, below 0 a glow.
        if (item.type == ITEM_EXTRAS) {
            const Rect rect(info->position.x, info->position.y, info->touch.width, info->touch.height);
            const unsigned off = Sprite(atlas_.get(), "omake_off");
            if (slide > 0) {
                // A slide of 440 gives alpha 0, 220 gives 0.5, and at 0 the branch is left with
                // the picture opaque.
                DrawSprite(off, rect, UVRect{}, AlphaColor(1 - slide / kHiddenSlide), Shaders::BLEND_ALPHA);
                continue;
            }
            // Fully lit while pressed, half under the cursor.
            const float lit = std::max(slide / kRaisedSlide, highlight * 0.6f);
            // With the highlight at 1, a slide of -20 gives max(0.5, 0.6) = 0.6, and -40 gives 1.
            DrawBlendedSprite(off, Sprite(atlas_.get(), "omake_on"), rect, UVRect{}, 0xFFFFFFFF, lit,
                              Shaders::BLEND_ALPHA);
            continue;
        }
        const Rect rect(info->position.x, info->position.y + slide, kBannerWidth, kBannerHeight);
        // The sheet has five columns ordered by type, not by menu position: the configuration,
        // type 3, takes 0.6 to 0.8. Type 5 would lie past the edge, but the extras never get here.
        const float u = static_cast<float>(item.type) * 0.2f;
        const UVRect uv{u, 0, u + 0.2f, 1};
        DrawSprite(banners, rect, uv, 0xFFFFFFFF, Shaders::BLEND_ALPHA);
        // A second, additive pass brightens the banner, with an alpha of 0.3 at full highlight.
        if (highlight > 0) DrawSprite(banners, rect, uv, AlphaColor(highlight * 0.3f), Shaders::BLEND_ADD);
    }
}

void Title::RenderLogo() {
    const float top = logo_.GetCurrentPos();
    DrawSprite(Sprite(atlas_.get(), "logo"), Rect(512, top, 896, 496), UVRect{}, 0xFFFFFFFF,
               Shaders::BLEND_ALPHA);
    const int frame = SparkleFrame(frameCount_);
    char name[16];
    char next[16];
    std::snprintf(name, sizeof name, "kirakira%02d", frame);
    // The modulo leads from picture 14 back to 0.
    std::snprintf(next, sizeof next, "kirakira%02d", (frame + 1) % kSparkleFrames);
    // Placed relative to the logo, so the sparkle travels with it: at the menu's top of 12 it is
    // drawn at 340.
    DrawBlendedSprite(Sprite(atlas_.get(), name), Sprite(atlas_.get(), next), Rect(685, top + 328, 550, 150),
                      UVRect{}, 0xFFFFFFFF, SparkleBlend(frameCount_), Shaders::BLEND_ALPHA);
}

SceneFactory CreateTitle(int item) {
    // Holds the item by value, as the factory runs after this function has returned. Each run
    // makes a new Title for its caller.
    return [item]() -> Scene* { return new Title(item); };
}

}  // namespace rinto
