/*
 * Runs the story scene: it steps a script context, whose commands act on the layers, sounds and
 * waits held here, and draws the result with buttons, notices and menus on top. Each Update offers
 * input first to the task pool and then to the scene, runs the script until it has to wait, and
 * advances the animations. Loaders and menus are pool tasks; they take the context away and put
 * one back, or freeze the scene through counted Suspend and Hidden calls that must be paired. A
 * jump goes through SceneLoader, with the old picture dissolving away.
 */
#include "adv/ADV.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "adv/CommandTable.h"
#include "adv/Context.h"
#include "adv/First.h"
#include "adv/GameState.h"
#include "adv/HiddenWindow.h"
#include "adv/RouteCheck.h"
#include "adv/SceneLoader.h"
#include "adv/StoryAutomation.h"
#include "adv/StoryDecoder.h"
#include "adv/StoryFlags.h"
#include "adv/StoryTrace.h"
#include "adv/SystemMenu.h"
#include "app/Application.h"
#include "app/FrameBuffer.h"
#include "app/Pad.h"
#include "base/CRC.h"
#include "base/RunSeed.h"
#include "graphics/DepthStencil.h"
#include "graphics/Font.h"
#include "graphics/Primitive.h"
#include "graphics/RenderState.h"
#include "graphics/RenderTexture.h"
#include "graphics/TXA4.h"
#include "host/Log.h"
#include "layers/ScreenLayer.h"
#include "message/MessageLayer.h"
#include "message/SelectLayer.h"
#include "save/AchieveData.h"
#include "save/RTC.h"
#include "save/SaveData.h"
#include "script/StoryCommand.h"
#include "sound/BGMPlayer.h"
#include "sound/SystemSound.h"
#include "ui/MessageBrowser.h"
#include "ui/ReplayMode.h"
#include "ui/SaveGame.h"
#include "ui/Special.h"
#include "ui/Title.h"

namespace rinto {
namespace {

// Layout, touch areas and projection all use this fixed screen, whatever the size of the real
// framebuffer.
constexpr float kScreenWidth = 1920;
constexpr float kScreenHeight = 1080;
// One frame is 1/60 second; times in this scene are counted in such frames.
constexpr float kFramesToSeconds = 0.016666668f;
// Commands that finish at once all run in the frame that decodes them; a story that never waits
// gives the frame back after this many instructions and goes on in the next.
constexpr uint64_t kFrameInstructionBudget = 1000000;
constexpr float kPressRate = 0.2f;
constexpr float kWallRate = 0.1f;
constexpr float kFlingSpeed = 20;
constexpr float kTipsSlide = 624;

// Puts the origin in the top left corner with y growing downwards, matching the button rectangles.
Matrix ScreenProjection() {
    return Matrix::OrthoOffCenter(0, kScreenWidth, kScreenHeight, 0, -1, 1);
}

// White with the given opacity in the top byte: 0.5 gives 127.5, rounded to 128, so 0x80FFFFFF.
// Values outside 0 to 1 are clamped first, so the shift cannot spill.
uint32_t AlphaColor(float alpha) {
    const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return a << 24 | 0xFFFFFF;
}

// Repeats one weight in all four bytes. A full press of 1 is halved to 0.5 and gives 0x80808080,
// so the flash face is mixed in by about half at most until press exceeds 1.
uint32_t FlashWeights(float press) {
    const auto w = static_cast<uint32_t>(std::lround(std::clamp(press * 0.5f, 0.0f, 1.0f) * 255.0f));
    return w | w << 8 | w << 16 | w << 24;
}

void DrawSprite(unsigned texture, float left, float top, float right, float bottom, float u0, float v0,
                float u1, float v1, float alpha) {
    if (!texture) return;
    Shaders::SetWVP(ScreenProjection());
    Shaders::SetTexture2D(0, texture);
    Primitive quad;
    quad.SetXYXY(left, top, right, bottom);
    quad.SetUVUV(u0, v0, u1, v1);
    quad.SetColor(AlphaColor(alpha));
    quad.SetBlend(0);
    quad.DrawSprite(Shaders::BLEND_ALPHA);
}

// A render target over the whole screen; targets hold the top of the screen in row 0.
void DrawScreenTexture(const RenderTexture* texture, uint32_t argb, Shaders::BLENDFUNC blend) {
    if (!texture) return;
    Shaders::SetWVP(ScreenProjection());
    Shaders::SetTexture2D(0, texture->GetTexture());
    Primitive quad;
    quad.SetXYXY(0, 0, kScreenWidth, kScreenHeight);
    quad.SetUVUV(0, 0, 1, 1);
    quad.SetColor(argb);
    quad.SetBlend(0);
    quad.DrawSprite(blend);
}

}  // namespace

ADV::ADV(const GameData& data) : recognizer_(this), root_(true, nullptr), voicePlayer_(false) {
    recognizer_.SetLongPressEnabled(true);
    // root_ owns the three layers; screen_, message_ and select_ are plain pointers into it and
    // stay valid as long as the layers stay in these slots. Each pointer is taken before the move
    // empties its unique_ptr.
    auto screen = std::make_unique<ScreenLayer>();
    screen->GetProperty(Layer::PROP_PRIORITY)->Reset(10000);
    screen_ = screen.get();
    root_.SetLayer(0, std::move(screen));
    auto message = std::make_unique<MessageLayer>();
    message->GetProperty(Layer::PROP_PRIORITY)->Reset(9);
    message->SetListener(this);
    message_ = message.get();
    root_.SetLayer(1, std::move(message));
    auto select = std::make_unique<SelectLayer>(&pool_);
    select->GetProperty(Layer::PROP_PRIORITY)->Reset(8);
    select_ = select.get();
    root_.SetLayer(2, std::move(select));
    // The dissolve of the game start fades out the last frame of the previous scene.
    if (g_frameTex) dissolver_.SetSource(g_frameTex->Clone());

    buttons_[BUTTON_SKIP].rect = Rect(1760, 16, 144, 144);
    buttons_[BUTTON_AUTO].rect = Rect(1608, 16, 144, 144);
    buttons_[BUTTON_MENU].rect = Rect(0, 0, 144, 144);
    restricted_ = IsRestrictedSelector(data.selector);
    StoryTrace::Frame();
    StoryTrace::Note("scene ADV");
    // Added last, because the task receives this scene and needs the layers and buttons set up
    // above.
    pool_.AddTask(std::make_unique<First>(this, data));
}

// The pool is the last member, so its tasks (loaders joining their workers, menus) go first.
ADV::~ADV() = default;

// Picks every third selector from 12 to 99: 12 gives (12 - 10) % 3 = 2 and is restricted, 13 gives
// 0 and is not. In a restricted scene the buttons, menu, backlog and event skip are off.
bool ADV::IsRestrictedSelector(int selector) {
    return selector >= 10 && selector <= 99 && (selector - 10) % 3 == 2;
}

// Makes the starting data of a fresh story. The seed is a checksum cut to 16 bits, taken either
// from the fixed run seed or from the current time, so two runs differ unless the run seed is
// fixed.
GameData ADV::NewGameData(int selector) {
    GameData data;
    data.used = true;
    const RTC now = GetRTC();
    data.SetTime(now);
    data.selector = static_cast<s16>(selector);
    if (RunSeed::IsFixed()) {
        // A fixed run seed makes the story's random numbers repeat too.
        const uint64_t runSeed = RunSeed::Get();
        u8 bytes[8];
        // Lays the seed out lowest byte first by shifting, so the checksum does not depend on the
        // machine's byte order.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<u8>(runSeed >> (8 * i));
        data.seed = static_cast<u16>(CalcCRC(bytes, sizeof bytes, 0));
    } else {
        data.seed = static_cast<u16>(CalcCRC(&now, sizeof now, 0));
    }
    data.position = 0;
    return data;
}

template <class Args>
void ADV::OnCommand(Scripter* scripter, const Args& args) {
    // Every scripter that sends commands here must be a Context; the cast is not checked.
    auto* context = static_cast<Context*>(scripter);
    // Only the scene's own context is traced (set on the GL thread before it steps it); replays
    // on the worker are not.
    if (context->IsTraced()) StoryTrace::Command(StoryCommand::Format(args));
    BuildCommand(this, scripter, args);
}

#define RINTO_INSTANTIATE_ON_COMMAND(NAME, opcode, fields) \
    template void ADV::OnCommand(Scripter*, const Scripter::Args##NAME&);
// The template's body is visible only in this file, so it is instantiated here for each story
// command; a command left out of the list would fail to link.
RINTO_STORY_COMMANDS(RINTO_INSTANTIATE_ON_COMMAND, RINTO_STORY_NO_FIELDS)
#undef RINTO_INSTANTIATE_ON_COMMAND

void ADV::SetContext(std::unique_ptr<Context>&& context) {
    // True for the first context of the scene only. One that a loader puts back later, after a
    // jump for instance, must not write the story header again or switch on modes the player has
    // turned off.
    const bool first = !context_ && !startedPlaying_;
    context_ = std::move(context);
    if (!context_) return;
    context_->SetLive(true);
    context_->SetFlags(nullptr);
    context_->SetEventSkip(false);
    context_->SetTraced(StoryTrace::IsOpen());
    if (first) {
        startedPlaying_ = true;
        // What `rinto-tool snr run` needs to play the same story: its selector and seed.
        const GameData& data = context_->GetGameData();
        StoryTrace::Note("story selector " + std::to_string(data.selector) + " seed " +
                         std::to_string(data.seed) + " position " +
                         std::to_string(context_->GetState().position));
        const StoryAutomation::Options& automation = StoryAutomation::Get();
        // Remembered separately from modeBits_, because menus clear that one and ApplyAutomation
        // has to restore these bits.
        automationModes_ = (automation.autoMode ? MODE_AUTO : 0) | (automation.skipMode ? MODE_SKIP : 0);
        modeBits_ |= automationModes_;
    }
}

// Leaves context_ null: the script stands still and the controls are off until SetContext brings a
// context back.
std::unique_ptr<ADV::Context> ADV::TakeContext() {
    return std::move(context_);
}

void ADV::SetAtlas(std::unique_ptr<TXA4>&& atlas) {
    atlas_ = std::move(atlas);
}

LayerGroup* ADV::GetFrontLayer() {
    return screen_->GetFrontLayer();
}

LayerGroup* ADV::GetBackLayer() {
    return screen_->GetBackLayer();
}

// Page 0 is the front group; any other value means the back group.
LayerGroup* ADV::GetTargetLayer(int page) {
    return page ? GetBackLayer() : GetFrontLayer();
}

Layer* ADV::GetLayer(int page, int slot) {
    return GetTargetLayer(page)->GetLayer(slot);
}

// Only the size of the count matters, so -30 and 30 both wait 30 frames. The kind decides whether
// a tap may cut the wait short: kind 1 allows it.
void ADV::SetWait(int kind, int frames) {
    waitKind_ = kind;
    // |INT_MIN| does not exist; the longest wait does.
    waitTimer_ = frames == std::numeric_limits<int>::min()
                     ? static_cast<float>(std::numeric_limits<int>::max())
                     : static_cast<float>(std::abs(frames));
}

void ADV::ClearWait() {
    waitKind_ = 0;
    waitTimer_ = 0;
}

int ADV::GetStatus() const {
    int status = 0;
    if (message_->IsWaiting()) status |= STATUS_MESSAGE_WAITING;
    if (select_->GetStatus() == SelectLayer::STATUS_WAITING) status |= STATUS_SELECT_WAITING;
    return status;
}

// Skipping is barred during an event and while the story is exiting. With the read-only setting
// on, the current message must also have been read before.
bool ADV::IsSkippable(const Context* context) const {
    if (!context) return false;
    const GameState& state = context->GetState();
    return state.event < 0 && !state.exiting && (!StoryFlags::IsSkipReadOnlyNow() || state.messageRead);
}

bool ADV::IsSkipEnabled(const Context* context) const {
    return (modeBits_ & MODE_SKIP) && IsSkippable(context);
}

// Skip wins over auto when both are on. The test is for skip being effective, not merely switched
// on: at an unread message under the read-only setting skip gives way and auto may carry on.
bool ADV::IsAutoEnabled(const Context* context) const {
    if (!context || IsSkipEnabled(context)) return false;
    const GameState& state = context->GetState();
    return state.event < 0 && !state.exiting && (modeBits_ & MODE_AUTO);
}

// The gate for player input. It stays shut while a wall fades in either direction, while a
// dissolve runs and while any Suspend or Hidden call is still open, so a half-finished transition
// cannot be interrupted by another.
bool ADV::IsControlEnabled() const {
    return context_ && !exiting_ && suspendCount_ == 0 && hiddenCount_ == 0 && !wallMover_.IsMoving() &&
           wallMover_.GetCurrentPos() <= 0 && !dissolver_.IsBusy();
}

bool ADV::IsEventRunning() const {
    return context_ && context_->GetState().event >= 0;
}

void ADV::EnumSelectedLayers(Context* context, const std::function<void(int id, int slot)>& callback) {
    StoryDecoder::EnumSelectedLayers(context->GetState(), callback);
}

// Calls back once for each layer a command addresses. The second argument is the channel's index
// in the command; an empty slot is skipped without shifting the later indices, so channels 0 and 2
// still arrive as 0 and 2 when 1 has no layer.
void ADV::EnumTargetLayers(const LayerTargets& targets,
                           const std::function<void(Layer* layer, int channel)>& callback) {
    using Targets = LayerTargets;
    switch (targets.kind) {
        case Targets::KIND_SCREEN:
            callback(screen_, 0);
            break;
        case Targets::KIND_PAGE:
            callback(GetTargetLayer(targets.page), 0);
            break;
        case Targets::KIND_WINDOW:
            callback(message_, 0);
            callback(select_, 0);
            break;
        case Targets::KIND_CHANNELS:
            for (int k = 0; k < targets.count; ++k) {
                const LayerTargets::Channel& channel = targets.channels[k];
                if (Layer* layer = GetLayer(channel.page, channel.slot)) callback(layer, k);
            }
            break;
        case Targets::KIND_NONE:
            break;
    }
}

// ---- Frame ---------------------------------------------------------------------------------

void ADV::Update(float frames) {
    // The steps below are ordered: tasks see the input first, the script runs next, and layers and
    // sounds are advanced after it, so what a command has just changed is part of this frame's
    // picture.
    pool_.Prepare();
    if (pool_.UI(true)) {
        TakeInput();
    } else {
        // A task took the input: a touch the scene was tracking must not end as a tap later.
        recognizer_.Cancel();
        pressedButton_ = -1;
    }
    RunContext(frames);
    pool_.Update(frames);
    wallMover_.Update(frames);
    // The mover also stands at 0 in the moment a menu opens. Testing that it is at rest keeps the
    // wall from being dropped before its fade-in has begun.
    if (wall_ && wallMover_.GetCurrentPos() <= 0 && !wallMover_.IsMoving()) wall_.reset();
    sePlayer_.Update(frames);
    voicePlayer_.Update(frames);
    // While a task is present the music volume is left to it.
    if (pool_.TaskCount() == 0) UpdateMute();
    // Under an opened menu the layers are neither advanced nor redrawn, as the blurred wall stands
    // in for them.
    if (layersLive_ && suspendCount_ == 0) {
        root_.Update(frames);
        root_.PreRender(Layer::RenderParam());
    }
    dissolver_.Update(frames);
    hintMover_.Update(frames);
    tipsSlide_.Update(frames);
    tipsAlpha_.Update(frames);
    noticeAlpha_.Update(frames);
    for (Button& button : buttons_) button.press.Update(frames);
    playTime_ += frames * kFramesToSeconds;
}

void ADV::RunContext(float frames) {
    if (!context_ || suspendCount_ != 0) return;
    Context* context = context_.get();
    // Compared with the running count below, so the budget applies to this frame alone and not to
    // the whole story.
    const uint64_t start = context->GetInstructionCount();
    // Keeps going while instructions finish at once; any other result means the script waits or
    // has nothing more to do this frame.
    while (context->Run() == Context::STEP_PASSED) {
        if (context->GetInstructionCount() - start < kFrameInstructionBudget) continue;
        context->LogOnce("the story ran a frame's instructions without waiting; going on next frame");
        break;
    }
    // Comes after the script so that a choice it has just opened can be answered, and before the
    // mode tests so that restored mode bits count in this frame.
    ApplyAutomation();
    if (IsAutoEnabled(context)) message_->AutoPlay();
    // Skipping brings running animations and sounds to their end and clears the wait, so the
    // script finds nothing to hold it when it runs in the next frame.
    if (IsSkipEnabled(context)) {
        root_.Skip();
        voicePlayer_.Skip();
        sePlayer_.Skip();
        waitTimer_ = 0;
        tipsSlide_.Skip();
        tipsAlpha_.Skip();
    }
    // May end a little below zero: 1 frame left minus a step of 2 gives -1, and the countdown then
    // rests there.
    if (waitTimer_ > 0) waitTimer_ -= frames;
}

// Restores the automatic modes and answers an open choice in the player's place. The early returns
// matter: an answer is drawn only when the choice is really waiting, is not suspended and is not
// held back by RouteCheck, so none is used up for nothing.
void ADV::ApplyAutomation() {
    // Repeated each frame because opening a menu clears modeBits_. A mode the player toggles by
    // hand has left automationModes_ and is not brought back.
    if (automationModes_ && !IsEventRunning() && !exiting_) modeBits_ |= automationModes_;
    if (select_->GetStatus() != SelectLayer::STATUS_WAITING || select_->IsSuspending()) return;
    if (RouteCheck::HoldChoice(*this)) return;
    if (!StoryAutomation::HasAnswer()) return;
    const int count = static_cast<int>(select_->GetItems().size());
    int answer = StoryAutomation::NextAnswer();
    // As `rinto-tool snr run` takes an answer past the shown items: the first one.
    if (answer < 0 || answer >= count) {
        host::Log("ADV : answer %d is not one of the %d shown choices; the first is taken", answer, count);
        answer = 0;
    }
    PlaySysSound(SYSSE_DECIDE, 1);
    select_->SelectNewItem(answer);
    select_->Decide();
}

// Halves the music while a voice plays, if the player's settings ask for it. Setting the level
// afresh on each call also brings it back to full once the voice ends.
void ADV::UpdateMute() {
    if (!g_bgmPlayer) return;
    const bool duck = g_saveData && g_saveData->config.voiceDucking && message_->IsVoicePlaying();
    g_bgmPlayer->Mute(duck ? 0.5f : 1.0f);
}

// ---- Input ---------------------------------------------------------------------------------

void ADV::TakeInput() {
    // When the recognizer has used this frame's input, the keys are not read, so one action cannot
    // count twice.
    if (recognizer_.Update()) return;
    ReadKeys();
}

void ADV::PlayModeToggle(int bit) {
    // Read before the bit flips, since the sound depends on the former state.
    const bool wasOn = (modeBits_ & bit) != 0;
    modeBits_ ^= bit;
    // The player takes over from the automation flags.
    automationModes_ &= ~bit;
    PlaySysSound(wasOn ? SYSSE_AUTOSKIP_OFF : SYSSE_AUTOSKIP_ON, 1);
}

// Tries the keys in order of priority and returns after one that opens something, so a single
// press does not also advance the message beneath. Skip and auto do not end the pass.
void ADV::ReadKeys() {
    // Skip mode lasts while the key is held, unless the button had already turned it on.
    if (skipByKey_ && !Pad::IsKeyHeld(Pad::KEY_SKIP)) {
        modeBits_ &= ~MODE_SKIP;
        skipByKey_ = false;
    }
    if (!IsControlEnabled()) return;
    const bool event = IsEventRunning();
    // The key claims skip mode only if it was off; otherwise skipByKey_ stays false and releasing
    // the key leaves the button's choice in force.
    if (!event && Pad::IsKeyHeld(Pad::KEY_SKIP) && !(modeBits_ & MODE_SKIP)) {
        modeBits_ |= MODE_SKIP;
        skipByKey_ = true;
    }
    if (!event && Pad::IsKeyPressed(Pad::KEY_AUTO)) PlayModeToggle(MODE_AUTO);
    if (!event && !restricted_ && Pad::IsKeyPressed(Pad::KEY_CANCEL)) {
        modeBits_ = 0;
        ShowSystemMenu();
        return;
    }
    if (!event && !restricted_ && (Pad::IsKeyPressed(Pad::KEY_BACKLOG) || Pad::GetWheelDelta() > 0)) {
        ShowMessageBrowser();
        return;
    }
    // Hiding the window needs a message or a choice that is waiting; with neither there is no
    // status bit set.
    if (Pad::IsKeyPressed(Pad::KEY_HIDE) && !event && GetStatus() != 0) {
        modeBits_ = 0;
        pool_.AddTask(std::make_unique<HiddenWindow>(this));
        return;
    }
    // An open choice gets the keys before the message does.
    if (select_->PadUI(Pad::GetKeyData())) return;
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE)) {
        if (event) {
            // During an event OnTap starts the hint; the coordinates are not read on that path.
            OnTap(&recognizer_, 0, 0);
        } else if (!message_->Click() && waitKind_ == 1) {
            // Reached only when the message had no use for the press; of the waits, just kind 1
            // gives way to the player.
            waitTimer_ = 0;
        }
    }
}

// Left and top edges belong to a button, right and bottom do not: the skip button covers x from
// 1760 to 1903. The result is -1 when no button is hit.
int ADV::FindButton(int x, int y) const {
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const Rect& r = buttons_[i].rect;
        if (x >= r.origin.x && x < r.origin.x + r.size.width && y >= r.origin.y &&
            y < r.origin.y + r.size.height) {
            return i;
        }
    }
    return -1;
}

// Notes the button under the finger for the callbacks that follow. When buttons may not be used it
// stays -1, and the same touch is then treated as one on the scene.
bool ADV::OnBegin(GestureRecognizer*, int x, int y) {
    pressedButton_ = -1;
    if (buttonsShown_ && !restricted_ && IsControlEnabled() && !IsEventRunning())
        pressedButton_ = FindButton(x, y);
    return true;
}

void ADV::OnEnd(GestureRecognizer*) {
    pressedButton_ = -1;
}

void ADV::OnShowPress(GestureRecognizer*, int x, int y) {
    if (!IsControlEnabled()) return;
    if (pressedButton_ >= 0) {
        Mover& press = buttons_[pressedButton_].press;
        // Drops a release animation still under way, so a quick second press grows from the
        // current position at once.
        press.Abort();
        press.Start(1, kPressRate, Mover::FLAG_RATE);
        return;
    }
    select_->ShowPress(x, y);
}

// A tap off the buttons goes to the choice, then the message, then a wait of kind 1, and stops at
// the first that takes it. During an event it brings up the hint instead. A tap on a button
// triggers that button's action.
void ADV::OnTap(GestureRecognizer*, int x, int y) {
    if (!IsControlEnabled()) return;
    const bool event = IsEventRunning();
    if (pressedButton_ < 0) {
        if (!event) {
            if (!select_->Tap(x, y) && !message_->Click() && waitKind_ == 1) waitTimer_ = 0;
            return;
        }
        // Fades in over 32 frames, holds for 120 by a relative move of 0 and fades out over 32,
        // 184 frames in all. Taps during that time do not restart it.
        if (!hintMover_.IsMoving()) {
            hintMover_.Reset(0);
            hintMover_.Start(1, 32, 0);
            hintMover_.Start(0, 120, Mover::FLAG_RELATIVE);
            hintMover_.Start(0, 32, 0);
        }
        return;
    }
    Mover& press = buttons_[pressedButton_].press;
    // A short tap may arrive before the press animation got anywhere; starting from 1 makes the
    // flash visible all the same.
    press.Reset(1);
    press.Start(0, kPressRate, Mover::FLAG_RATE);
    switch (pressedButton_) {
        case BUTTON_AUTO:
            if (!event) PlayModeToggle(MODE_AUTO);
            break;
        case BUTTON_SKIP:
            PlayModeToggle(MODE_SKIP);
            // The button now decides about skip mode, so releasing a held key must not switch it
            // off.
            skipByKey_ = false;
            break;
        case BUTTON_MENU:
            if (!event) {
                modeBits_ = 0;
                ShowSystemMenu();
            }
            break;
        default:
            break;
    }
}

void ADV::OnLongPress(GestureRecognizer*, int, int) {
    if (pressedButton_ >= 0 || restricted_) return;
    if (IsEventRunning()) EventSkip();
}

// Movement means the touch is no longer a tap: a held choice is let go, or the button springs back
// and is forgotten, so lifting the finger triggers nothing.
void ADV::OnScroll(GestureRecognizer*, int, int, int, int) {
    if (pressedButton_ < 0) {
        select_->Cancel();
        return;
    }
    Mover& press = buttons_[pressedButton_].press;
    press.Abort();
    press.Start(0, kPressRate, Mover::FLAG_RATE);
    pressedButton_ = -1;
}

// Turns a quick swipe into a command by its direction. A velocity of (30, 5) has length 30.4,
// above the limit of 20, and an angle of about 9.5 degrees, so it opens the menu. The opposite
// direction opens the backlog, and one around 90 degrees skips an event or hides the window.
// Angles between these sectors, such as 45, do nothing.
void ADV::OnFling(GestureRecognizer*, int vx, int vy) {
    if (pressedButton_ >= 0 || restricted_ || !IsControlEnabled()) return;
    const float fx = static_cast<float>(vx);
    const float fy = static_cast<float>(vy);
    if (std::sqrt(fx * fx + fy * fy) <= kFlingSpeed) return;
    const float angle = std::atan2(fy, fx) * 180.0f / 3.141592f;
    const bool event = IsEventRunning();
    if (angle > -30 && angle < 30) {
        if (!event) {
            modeBits_ = 0;
            ShowSystemMenu();
        }
    } else if (angle > 150 || angle < -150) {
        if (!event) ShowMessageBrowser();
    } else if (angle > 60 && angle < 120) {
        if (event) {
            EventSkip();
        } else if (GetStatus() != 0) {
            modeBits_ = 0;
            pool_.AddTask(std::make_unique<HiddenWindow>(this));
        }
    }
}

void ADV::OnCancel(GestureRecognizer*) {}

// A character may speak through either player, so the louder of the two levels moves the mouth.
int ADV::GetMouthLevel(BustupLayer* layer) {
    const int character = layer->GetCharID();
    return std::max(voicePlayer_.GetMouth(character), message_->GetMouth(character));
}

void ADV::Completion(MessageLayer*, int id) {
    // A message with a negative id has no read flag to set.
    if (id < 0 || !context_ || !g_saveData) return;
    AchieveData::Mark(g_saveData->achieve.readFlags, static_cast<u32>(id));
}

// ---- Services ------------------------------------------------------------------------------

void ADV::ShowTips() {
    // The panel moves 624 units left in 5 frames, rests for 150 and moves back in 5. The opacity
    // below follows the same 5, 150 and 5, so the two queues must be changed together.
    tipsSlide_.Reset(0);
    tipsSlide_.Start(-kTipsSlide, 5, 2);
    tipsSlide_.Start(0, 150, Mover::FLAG_RELATIVE | Mover::FLAG_HOLD);
    tipsSlide_.Start(kTipsSlide, 5, Mover::FLAG_RELATIVE);
    tipsAlpha_.Reset(0);
    tipsAlpha_.Start(1, 5, 0);
    tipsAlpha_.Start(0, 150, Mover::FLAG_RELATIVE | Mover::FLAG_HOLD);
    tipsAlpha_.Start(0, 5, 0);
}

void ADV::ShowNotice(const std::string& text) {
    // One notice per scene: later texts are dropped, and the flag is set even if there is no font
    // to draw the first one with.
    if (noticeShown_) return;
    noticeShown_ = true;
    if (!g_sysFont) return;
    Text::Attribute attribute;
    attribute.width = 1600;
    attribute.fontSize = 44;
    attribute.border = 1;
    notice_.SetText(g_sysFont.get(), text.c_str(), attribute);
    notice_.SetLocation(Point(kScreenWidth / 2, 200));
    notice_.SetAnchorPoint(Point(0.5f, 0.5f));
    // Fades in over 15 frames, stays for 300 and fades out over 30.
    noticeAlpha_.Reset(0);
    noticeAlpha_.Start(1, 15, 0);
    noticeAlpha_.Start(0, 300, Mover::FLAG_RELATIVE);
    noticeAlpha_.Start(0, 30, 0);
}

// Freezes the script and its sounds as well as the windows. Calls nest: after two with true, the
// first false changes nothing and the second wakes the sounds. Each call passes through Hidden
// too, so both counters rise and fall together.
void ADV::Suspend(bool on) {
    if (on) {
        Hidden(true);
        if (suspendCount_++ == 0) {
            sePlayer_.Suspend(true);
            voicePlayer_.Suspend(true);
        }
        return;
    }
    if (suspendCount_ > 0 && --suspendCount_ == 0) {
        sePlayer_.Suspend(false);
        voicePlayer_.Suspend(false);
    }
    Hidden(false);
}

// Withdraws only the message and the choice; the script keeps running, as RunContext looks at
// suspendCount_ alone. The windows return when the last open call is closed, and a surplus false
// at 0 is ignored.
void ADV::Hidden(bool on) {
    if (on) {
        if (hiddenCount_++ == 0) {
            message_->Suspend(true);
            select_->Suspend(true);
        }
        return;
    }
    if (hiddenCount_ > 0 && --hiddenCount_ == 0) {
        select_->Suspend(false);
        message_->Suspend(false);
    }
}

// Covers the scene with a blurred picture of itself and freezes it. Each call needs one MenuOut,
// or the suspend count stays up and the story does not go on.
void ADV::MenuIn() {
    CreateWall();
    wallMover_.Abort();
    wallMover_.Start(1, kWallRate, Mover::FLAG_RATE);
    Suspend(true);
    buttonsShown_ = false;
    layersLive_ = false;
}

// The wall is only told to fade here; Update releases its texture once the mover has come to rest
// at 0.
void ADV::MenuOut() {
    layersLive_ = true;
    buttonsShown_ = true;
    Suspend(false);
    wallMover_.Abort();
    wallMover_.Start(0, kWallRate, Mover::FLAG_RATE);
}

void ADV::ShowSystemMenu() {
    modeBits_ = 0;
    std::unique_ptr<Task> menu = CreateSystemMenu(this);
    if (!menu) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    PlaySysSound(SYSSE_MENU, 1);
    pool_.AddTask(std::move(menu));
}

// Opens the backlog. MenuIn is called only once the browser exists, so a failure costs an error
// sound and nothing else. Closing with result 0 undoes MenuIn, while a jump undoes it in its own
// callback.
void ADV::ShowMessageBrowser() {
    if (!context_) return;
    std::unique_ptr<Task> browser = CreateMessageBrowser(
        [this](int result) {
            if (result == 0) MenuOut();
        },
        context_->GetLiveGameData(),
        // A jump back replays this story from its last snapshot before the entry, and the screen
        // dissolves from what it shows now.
        [this](const GameData& data) {
            MenuOut();
            if (!context_) return;
            std::unique_ptr<Context> jump = context_->Jump(data.position);
            Jump(jump, SceneLoader::MODE_START);
        });
    if (!browser) {
        PlaySysSound(SYSSE_ERROR, 1);
        return;
    }
    modeBits_ = 0;
    PlaySysSound(SYSSE_MENU, 1);
    MenuIn();
    pool_.AddTask(std::move(browser));
}

// The skip yields a separate context, so the running one stays in place until the loader has taken
// over. Null means there is nothing to skip to, and the scene carries on without a sound.
void ADV::EventSkip() {
    if (!context_) return;
    std::unique_ptr<Context> clone = context_->EventSkip();
    if (!clone) return;
    PlaySysSound(SYSSE_DECIDE, 1);
    Jump(clone, SceneLoader::MODE_START);
}

void ADV::Jump(std::unique_ptr<Context>& context, int mode) {
    // The picture is copied before the loader starts, because root_ goes on drawing into its own
    // texture and the dissolve needs the old image.
    if (RenderTexture* texture = root_.GetTexture()) dissolver_.SetSource(texture->Clone());
    pool_.AddTask(std::make_unique<SceneLoader>(this, context, mode));
}

// Saves and then leaves the scene. The selector is copied into the callback, since the context may
// no longer be there when saving ends.
void ADV::SaveGame() {
    const int selector = context_ ? context_->GetGameData().selector : 0;
    std::unique_ptr<Task> task = CreateSaveGame(
        [selector](bool saved) {
            if (g_bgmPlayer) g_bgmPlayer->Mute(1);
            StoryTrace::Frame();
            StoryTrace::Note(saved ? "save OK" : "save failed");
            // An accepted quit request ends here with status 0 or 1 for the saved result, and no
            // next scene is made.
            if (StoryAutomation::Get().quitAfterStory && StoryAutomation::RequestQuit(saved ? 0 : 1)) return;
            // The selector tells where the story was started from: 100 and up returns to replay
            // mode, below 10 to the title, and the rest to the special screen, where 14 gives
            // entry (14 - 10) / 3 = 1.
            if (selector >= 100) {
                ChangeScene(CreateReplayMode(selector));
            } else if (selector < 10) {
                ChangeScene(CreateTitle(-1));
            } else {
                ChangeScene(CreateSpecial((selector - 10) / 3));
            }
        },
        g_saveData ? *g_saveData : SaveData());
    pool_.AddTask(std::move(task));
}

void ADV::ExitGame() {
    SaveGame();
}

// Renders the backdrop for menus: the screen's texture is drawn through the blur shader into
// half-size targets. Without a screen texture wall_ is left as it was, and Render does without a
// wall if there is none.
void ADV::CreateWall() {
    RenderTexture* source = screen_->GetTexture();
    if (!source) return;
    unsigned width = g_frameTex ? g_frameTex->GetWidth() : source->GetWidth();
    unsigned height = g_frameTex ? g_frameTex->GetHeight() : source->GetHeight();
    // Half the size in each direction, but at least 1, since a width of 1 would otherwise halve to
    // 0.
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    auto first = std::make_unique<RenderTexture>(width, height);
    auto second = std::make_unique<RenderTexture>(width, height);
    DepthStencil depth(width, height);
    // Gaussian weights for distances 0.5 and 1.5 with a deviation of 3: the squares 0.25 and 2.25
    // are divided by 2 * 9 = 18. The values are about 0.986 and 0.882; norm counts each twice, so
    // the shares 0.264 and 0.236 add up to one half for a single side.
    const float w0 = std::exp(-0.25f / 18.0f);
    const float w1 = std::exp(-2.25f / 18.0f);
    const float norm = 2.0f * (w0 + w1);
    const float texel = 1.0f / static_cast<float>(source->GetWidth());
    // The distances are in pixels of the half-size target, hence the factor 2: on a source 1920
    // wide they come to 1/1920 and 3/1920 of its width.
    const float taps[2][4] = {{0.5f * texel * 2, 0, 1.5f * texel * 2, 0}, {0, 0, 0, 0}};
    const RenderTexture* inputs[2] = {source, first.get()};
    RenderTexture* outputs[2] = {first.get(), second.get()};

    // This runs in the middle of an update, so the caller's framebuffer and viewport are noted
    // here and put back after the passes.
    GLint previousFramebuffer = 0;
    GLint viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    FrameBuffer framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.GetName());
    depth.Attach();
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    DisableDepthStencil();
    // The passes alternate between two textures because a texture must not be read while it is
    // being drawn into.
    for (int pass = 0; pass < 2; ++pass) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               outputs[pass]->GetTexture(), 0);
        Shaders::SetShaderAndWVP(Shaders::SHADER_BLUR, ScreenProjection());
        Shaders::SetBlend(Shaders::BLEND_OPAQUE);
        Shaders::SetTexture2D(0, inputs[pass]->GetTexture());
        glUniform4fv(Shaders::GetUniformLocation(Shaders::UNIFORM_DIST), 1, taps[pass]);
        glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_BLUR_COLOR), 1, 1, 1, 1);
        glUniform4f(Shaders::GetUniformLocation(Shaders::UNIFORM_WEIGHT), w0 / norm, w1 / norm, 0, 0);
        // x, y, u, v: render targets hold the top of the screen in row 0.
        const float quad[] = {
            0, 0, 0, 0, kScreenWidth, 0, 1, 0, 0, kScreenHeight, 0, 1, kScreenWidth, kScreenHeight, 1, 1};
        Shaders::SetVertexArray(quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Only the second target is kept; the first and the depth buffer are freed on return.
    wall_ = std::move(second);
}

// ---- Drawing -------------------------------------------------------------------------------

void ADV::Render() {
    // The wall's progress from 0 to 1. At 1 the wall is opaque and hides everything, so the screen
    // beneath is not drawn at all; in between the wall is blended over it.
    const float w = wall_ ? wallMover_.GetCurrentPos() : 0.0f;
    DisableDepthStencil();
    // The root group is one opaque texture of the whole screen: a plain quad draws exactly what
    // the stencil-ordered layer pass would, without clearing depth and stencil first.
    if (w < 1) DrawScreenTexture(root_.GetTexture(), 0xFFFFFFFF, Shaders::BLEND_OPAQUE);
    Shaders::SetWVP(ScreenProjection());
    if (w > 0) RenderWall(w);
    dissolver_.Render();
    if (atlas_) {
        if (buttonsShown_ && !restricted_) {
            if (IsControlEnabled() && context_ && !IsEventRunning()) RenderButtons();
            RenderTips();
        }
        RenderHint();
    }
    RenderNotice();
    // Drawn last so that menus and other tasks lie above the scene, its buttons and the notice.
    pool_.Render();
}

void ADV::RenderNotice() {
    const float alpha = noticeAlpha_.GetCurrentPos();
    if (!notice_ || alpha <= 0) return;
    Shaders::SetWVP(ScreenProjection());
    Primitive band;
    band.SetXYXY(0, 140, kScreenWidth, 260);
    // The band is at most 60 percent opaque: full alpha gives 0.6 * 255 = 153, the byte 0x99, in
    // front of the fixed colour.
    band.SetColor(static_cast<uint32_t>(std::lround(alpha * 0.6f * 255.0f)) << 24 | 0x1A0C14);
    band.DrawTile(Shaders::BLEND_ALPHA);
    notice_.SetTextColor(Color(1, 1, 1, alpha), Color(1, 0.93f, 0.85f, alpha));
    notice_.SetBorderColor(Color(0.12f, 0.06f, 0.1f, alpha));
    notice_.Render(Size(kScreenWidth, kScreenHeight));
}

// Darkens the blurred picture to a quarter while fading it in. The grey is scaled by w just like
// the alpha, as premultiplied blending expects: w = 0.5 gives grey 32 and alpha 128, w = 1 gives
// grey 64 and full alpha, where blending can be left out.
void ADV::RenderWall(float w) {
    const auto grey = static_cast<uint32_t>(std::lround(std::clamp(0.25f * w, 0.0f, 1.0f) * 255.0f));
    const auto alpha = static_cast<uint32_t>(std::lround(std::clamp(w, 0.0f, 1.0f) * 255.0f));
    DrawScreenTexture(wall_.get(), alpha << 24 | grey << 16 | grey << 8 | grey,
                      w >= 1 ? Shaders::BLEND_OPAQUE : Shaders::BLEND_PM_ALPHA);
}

// Skip and auto take the right and left half of a shared strip, each choosing the lit or unlit
// version by its own mode bit. The skip face is drawn at half opacity while skipping is not
// possible.
void ADV::RenderButtons() {
    const Matrix projection = ScreenProjection();
    const char* strip = (modeBits_ & MODE_SKIP) ? "adv_on" : "adv_off";
    const char* autoStrip = (modeBits_ & MODE_AUTO) ? "adv_on" : "adv_off";
    struct Face {
        const char* sprite;
        const char* flash;
        float u0, u1;
        Point pivot;
        float alpha;
    };
    // Indexed together with buttons_, so the order here has to follow the BUTTON_ constants.
    const Face faces[BUTTON_COUNT] = {
        {strip, "adv_flash", 0.5f, 1.0f, Point(0.5f, 0.5f), IsSkippable(context_.get()) ? 1.0f : 0.5f},
        {autoStrip, "adv_flash", 0.0f, 0.5f, Point(0.5f, 0.5f), 1.0f},
        {"menu", "menu_flash", 0.0f, 1.0f, Point(0, 0), 1.0f},
    };
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        const Face& face = faces[i];
        const unsigned texture = atlas_->GetTextureByName(face.sprite);
        if (!texture) continue;
        const Rect& r = buttons_[i].rect;
        const float press = buttons_[i].press.GetCurrentPos();
        // The button is scaled by its press position about the pivot: the centre for skip and
        // auto, the corner at the screen's edge for the menu.
        Shaders::SetWVP(Scaling(r, press, face.pivot).Mul(projection));
        Shaders::SetTexture2D(0, texture);
        Shaders::SetTexture2D(1, atlas_->GetTextureByName(face.flash));
        Primitive quad;
        quad.SetXYXY(r.origin.x, r.origin.y, r.origin.x + r.size.width, r.origin.y + r.size.height);
        quad.SetUVUV(face.u0, 0, face.u1, 1);
        quad.SetColor(AlphaColor(face.alpha));
        quad.SetBlend(FlashWeights(press));
        quad.DrawBlendedSprite(Shaders::BLEND_ALPHA);
    }
    // Takes the last button's scaling off again for whatever is drawn next.
    Shaders::SetWVP(projection);
}

// The panel's resting place is just off the right edge, so position 0 needs no drawing. Fully out,
// at -624, it spans x from 1296 to 1920.
void ADV::RenderTips() {
    const float p = tipsSlide_.GetCurrentPos();
    if (p == 0) return;
    const unsigned texture = atlas_->GetTextureByName("tips");
    const float alpha = tipsAlpha_.GetCurrentPos();
    // The sprite is drawn as two pieces, which leaves out its upper right part. The cuts follow
    // from the sizes: 128 of 624 units across is 0.205, and 112 of 192 down is 0.583.
    DrawSprite(texture, 1920 + p, 602, 2048 + p, 794, 0, 0, 0.20512821f, 1, alpha);
    DrawSprite(texture, 2048 + p, 714, 2544 + p, 794, 0.20512821f, 0.5833333f, 1, 1, alpha);
}

void ADV::RenderHint() {
    const float alpha = hintMover_.GetCurrentPos();
    if (alpha <= 0) return;
    DrawSprite(atlas_->GetTextureByName("skip"), 0, 1008, 720, 1080, 0, 0, 1, 1, alpha);
}

// The factory holds its own copy of the data, so it can be called after the caller's is gone. Each
// call makes a new scene that the receiver has to own.
SceneFactory CreateADV(const GameData& data) {
    return [data]() -> Scene* { return new ADV(data); };
}

}  // namespace rinto
