// The adventure scene: the story is played here. It owns one script context (ADV::Context),
// the layer tree the story draws into (the screen layer with its two pages, the message window
// and the choice layer, all in one offscreen root group), the effect and voice players and a
// task pool for its loaders, menus and dialogs.
//
// Every listener call of the scenario's machine becomes a command object built in the
// context's command area (ADV::Command); its constructor applies the command's effect on the
// restorable GameState at once, and the scene steps it once per frame until it reports done.
// A save holds no picture of the scene: loading replays the scenario on a worker thread
// (ADV::SceneLoader) and rebuilds the screen from the GameState the replay produced.
//
// Everything here runs on the GL thread, except the listener operations: the scene loader's
// worker also calls them, for the context it replays. They then only build commands in that
// context; a command's constructor touches nothing but its context (see ADV::Command).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "base/Rect.h"
#include "graphics/Dissolver.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "layers/BustupLayer.h"
#include "layers/LayerGroup.h"
#include "message/MessageLayer.h"
#include "save/GameData.h"
#include "script/Scripter.h"
#include "script/StoryCommandListener.h"
#include "sound/SEPlayer.h"
#include "sound/VoicePlayer.h"

namespace rinto {

class Layer;
class LayerGroup;
struct LayerTargets;
class MessageLayer;
class RenderTexture;
class ScreenLayer;
class SelectLayer;
class TXA4;

class ADV : public Scene,
            public StoryCommandListener<ADV>,
            public BustupLayer::Listener,
            public MessageLayer::Listener,
            public GestureRecognizer::Listener {
public:
    class Context;
    class Command;
    struct GameState;
    struct SnapShot;
    class First;
    class SceneLoader;
    class HiddenWindow;
    class SystemMenu;
    class CommandBuilder;

    // The commands, one class each, named after the scenario's command.
    class NOP;
    class EXIT;
    class SGET;
    class SSET;
    class WAIT;
    class MSGINIT;
    class MSGSET;
    class MSGWAIT;
    class MSGSIGNAL;
    class MSGCLOSE;
    class LOGSET;
    class SELECT;
    // Sound.
    class SoundCommand;
    class BGMPLAY;
    class BGMSTOP;
    class BGMVOL;
    class BGMWAIT;
    class BGMSYNC;
    class SEPLAY;
    class SESTOP;
    class SESTOPALL;
    class SEVOL;
    class SEPAN;
    class SEWAIT;
    class SEONCE;
    class VOICEPLAY;
    class VOICESTOP;
    class VOICEWAIT;
    class VOICESYNC;
    class SAVEINFO;
    class AUTOSAVE;
    class EVBEGIN;
    class EVEND;
    class TIPS;
    class DEBUGOUT;
    // Layers, wipes, movies and animations.
    class LAYERINIT;
    class LAYERLOAD;
    class LAYERUNLOAD;
    class LAYERCTRL;
    class LAYERWAIT;
    class LAYERBACK;
    class LAYERSWAP;
    class LAYERSELECT;
    class WIPE;
    class WIPEWAIT;
    class MOVIEWAIT;
    class ANIMEWAIT;
    // The commands whose play half is not built yet: decoded, traced and passed at once.
    template <class Args>
    class Unplayed;

    // Bits of the mode word.
    enum : int { MODE_AUTO = 1, MODE_SKIP = 2 };
    // Bits of GetStatus().
    enum : int { STATUS_MESSAGE_WAITING = 1, STATUS_SELECT_WAITING = 2 };
    enum BUTTON { BUTTON_SKIP = 0, BUTTON_AUTO = 1, BUTTON_MENU = 2, BUTTON_COUNT = 3 };

    struct Button {
        Rect rect;
        Mover press;
    };

    // The game data is copied; an unused record starts a new game (see First).
    explicit ADV(const GameData& data);
    ~ADV() override;

    void Update(float frames) override;
    void Render() override;

    // Story commands (every Scripter::Listener operation routes here): each destroys the
    // context's current command and builds the command of the same name in the context's
    // command area; an EXIT with its flag set builds a NOP. The scene's own context also writes
    // the command's line to the story trace.
    template <class Args>
    void OnCommand(Scripter* scripter, const Args& args);

    // The larger of the voice player's and the message window's mouth level for the bust-up.
    int GetMouthLevel(BustupLayer* layer) override;
    // Marks read flag `id` (when >= 0 and a context exists).
    void Completion(MessageLayer* layer, int id) override;

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    // Services for the commands, the loader and the menus.
    ScreenLayer* GetScreenLayer() { return screen_; }
    MessageLayer* GetMessageLayer() { return message_; }
    SelectLayer* GetSelectLayer() { return select_; }
    LayerGroup* GetFrontLayer();
    LayerGroup* GetBackLayer();
    // Page non-zero = the back page.
    LayerGroup* GetTargetLayer(int page);
    Layer* GetLayer(int page, int slot);
    LayerGroup& GetRootGroup() { return root_; }
    TaskPool& GetTaskPool() { return pool_; }
    SEPlayer& GetSEPlayer() { return sePlayer_; }
    VoicePlayer& GetVoicePlayer() { return voicePlayer_; }
    Dissolver& GetDissolver() { return dissolver_; }
    // The scene's context; null while a loader has it (or before the first one).
    Context* GetContext() { return context_.get(); }
    // What the loader hands over; the previous context is returned for the loader to delete.
    std::unique_ptr<Context> TakeContext();
    void SetContext(std::unique_ptr<Context>&& context);

    // A WAIT: `kind` 1 may be cut short by a tap; the timer is |frames|.
    void SetWait(int kind, int frames);
    void ClearWait();
    bool IsWaiting() const { return waitTimer_ > 0; }
    float GetWaitTimer() const { return waitTimer_; }
    int GetStatus() const;
    bool IsSkipEnabled(const Context* context) const;
    bool IsAutoEnabled(const Context* context) const;
    bool IsSkippable(const Context* context) const;
    bool IsControlEnabled() const;
    // Every allocated layer id of the selection (see StoryDecoder::EnumSelectedLayers).
    void EnumSelectedLayers(Context* context, const std::function<void(int id, int slot)>& callback);
    // The live layers a layer command's targets address: the screen layer, a page group, the
    // message window then the choice layer, or each channel's layer that exists (with the
    // channel's index; 0 for the others).
    void EnumTargetLayers(const LayerTargets& targets,
                          const std::function<void(Layer* layer, int channel)>& callback);

    int GetModeBits() const { return modeBits_; }
    void SetModeBits(int bits) { modeBits_ = bits; }
    void SetExiting(bool exiting) { exiting_ = exiting; }
    bool IsExiting() const { return exiting_; }
    void SetLayersLive(bool live) { layersLive_ = live; }
    bool AreLayersLive() const { return layersLive_; }
    void ShowButtons(bool shown) { buttonsShown_ = shown; }
    bool AreButtonsShown() const { return buttonsShown_; }
    bool IsRestricted() const { return restricted_; }
    int GetSuspendCount() const { return suspendCount_; }
    int GetHiddenCount() const { return hiddenCount_; }
    float GetPlayTime() const { return playTime_; }
    const TXA4* GetAtlas() const { return atlas_.get(); }
    void SetAtlas(std::unique_ptr<TXA4>&& atlas);
    const Button& GetButton(int index) const { return buttons_[index]; }
    Mover& GetEventSkipHint() { return hintMover_; }
    Mover& GetTipsSlide() { return tipsSlide_; }
    Mover& GetTipsAlpha() { return tipsAlpha_; }
    // The tips notice of a word met for the first time.
    void ShowTips();
    // A line over the story for a few seconds (once per scene): what the player must know.
    void ShowNotice(const std::string& text);
    bool IsNoticeShown() const { return noticeShown_; }

    // Sound and the message window and choices hidden; nests.
    void Suspend(bool on);
    // The message window and the choice layer hidden; nests.
    void Hidden(bool on);
    // A menu opens over the story: the blurred backdrop fades in, sound and layers stop.
    void MenuIn();
    void MenuOut();
    void ShowSystemMenu();
    void ShowMessageBrowser();
    // Looks ahead to the end of the running event and jumps there.
    void EventSkip();
    // Replaces the context through a new scene loader; the dissolve starts from the screen of
    // now. Mode 0 uses the mask dissolve of a game start, others a short even fade.
    void Jump(std::unique_ptr<Context>& context, int mode);
    // Writes the save file, then leaves the story for the scene its selector returns to.
    void SaveGame();
    void ExitGame();
    // The blurred, half-resolution copy of the screen behind menus.
    void CreateWall();
    bool HasWall() const { return wall_ != nullptr; }

    // Restricted story variants (special stories) have no on-screen buttons and no gesture
    // shortcuts: selector 10 ... 99 with (selector - 10) mod 3 = 2.
    static bool IsRestrictedSelector(int selector);
    // A new game's data: used, stamped now, the selector, a new seed (from the clock, or from
    // the run seed when one is fixed), position 0, no history.
    static GameData NewGameData(int selector);

private:
    void TakeInput();
    void ReadKeys();
    void RunContext(float frames);
    void ApplyAutomation();
    void UpdateMute();
    int FindButton(int x, int y) const;
    bool IsEventRunning() const;
    void PlayModeToggle(int bit);
    void RenderWall(float w);
    void RenderButtons();
    void RenderTips();
    void RenderHint();
    void RenderNotice();

    GestureRecognizer recognizer_;
    LayerGroup root_;
    ScreenLayer* screen_ = nullptr;
    MessageLayer* message_ = nullptr;
    SelectLayer* select_ = nullptr;
    SEPlayer sePlayer_;
    VoicePlayer voicePlayer_;
    Dissolver dissolver_;
    std::unique_ptr<RenderTexture> wall_;
    Mover wallMover_;
    std::unique_ptr<TXA4> atlas_;
    std::unique_ptr<Context> context_;
    bool exiting_ = false;
    bool layersLive_ = false;
    bool restricted_ = false;
    int suspendCount_ = 0;
    int hiddenCount_ = 0;
    int modeBits_ = 0;
    int waitKind_ = 0;
    float waitTimer_ = 0;
    float playTime_ = 0;
    Mover hintMover_;
    Mover tipsSlide_;
    Mover tipsAlpha_;
    int pressedButton_ = -1;
    bool buttonsShown_ = false;
    Button buttons_[BUTTON_COUNT];
    // Skip mode held by the key rather than toggled by the button.
    bool skipByKey_ = false;
    // The automation flags' modes, put back after the story itself cleared them (an event).
    int automationModes_ = 0;
    bool startedPlaying_ = false;
    Text notice_;
    Mover noticeAlpha_;
    bool noticeShown_ = false;
    // Last: its tasks are destroyed first, while everything they use still exists.
    TaskPool pool_;
};

// Scene factory: a new story scene with a copy of the data.
SceneFactory CreateADV(const GameData& data);

}  // namespace rinto
