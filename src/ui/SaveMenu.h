// The save and load menu: the 100 save slots as a scrolling list, each with its number and
// chapter, the message at the saved position, the date and a thumbnail (the last three rebuilt
// from the slot's replay while the menu is open). Saving writes the story's game data into a
// slot and stores the save file; loading replaces the scene by the story at the slot. A task
// with its own pool (its loader, open/close steps, questions, save tasks), modal while it lives.
// Pictures: "/saveload.txa". GL thread only, except ThreadMain on the thumbnail worker.
//
// Keys: up/down move the focus (the list follows), page up/down move it by a screen, the wheel
// scrolls, Enter decides, Delete asks to delete the focused slot (save mode), Escape or the
// right button goes back.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "message/DefaultPronouner.h"
#include "save/GameData.h"
#include "storage/CachedFile.h"
#include "ui/ScrollBar.h"
#include "ui/ThumbMaker.h"

namespace rinto {

class RenderTexture;
class Script;
class StoryFlags;
class TXA4;

class SaveMenu : public Task, public GestureRecognizer::Listener {
public:
    enum MODE { MODE_SAVE = 0, MODE_LOAD = 1 };
    enum ACTION { ACTION_NONE = 0, ACTION_SAVE = 1, ACTION_LOAD = 2, ACTION_DELETE = 3 };
    enum AREA { AREA_ELSEWHERE = 0, AREA_BACK = 1, AREA_LIST = -1 };

    struct ModeInfo {
        const char* caption;
        const char* panel;
        const char* lines;
        const char* noData;
        const char* frame;
        uint32_t secondLineColor;
        uint32_t firstLineColor;
    };
    static const ModeInfo _modes[2];

    static constexpr int kSlots = 100;
    static constexpr float kPitch = 209;
    static constexpr float kSlotHeight = 204;
    static constexpr float kListTop = 176;
    static constexpr float kListBottom = 968;
    static constexpr float kListLeft = 128;
    static constexpr float kListRight = 1792;
    static constexpr float kViewLength = kListBottom - kListTop;
    static constexpr float kTotalLength = kSlots * kPitch - 5;
    static constexpr float kMaxScroll = kTotalLength - kViewLength;
    static constexpr float kOpenFrames = 10;

    // The system voices of the questions and their outcomes.
    enum VOICE {
        VOICE_SAVE_EMPTY = 11,
        VOICE_SAVE_OVER = 12,
        VOICE_SAVED = 13,
        VOICE_LOAD = 14,
        VOICE_LOADED = 15,
    };

    // The save mode saves `data`; the load mode has none. `done` gets 0 when the menu starts
    // closing without a load and 1 once it has closed; a load switches the scene instead.
    SaveMenu(int mode, std::function<void(int)> done, const GameData* data);
    // Stops the thumbnail worker (it polls the abort flag) and joins it.
    ~SaveMenu() override;

    bool IsKilled() override { return killed_; }
    void Prepare() override;
    // Modal: always false.
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    void Start();
    void Close();
    // The focused slot: save (asks), load (asks, when its state is built) or the error sound.
    void Decide();
    void Save();
    void Load();
    void Delete();
    // The slot's contents changed: its thumbnail, state and lines are made again.
    void Refresh(int slot);
    void ChangeFocus(int slot);
    // The slot under a point of the list, or -1 (the gap between slots, outside the list).
    int GetTouchItem(int x, int y) const;

    // The rectangle of the digit strip a character is drawn from, and how far it advances the
    // pen (atlas pixels = logical units at scale 1). Characters the strip lacks advance a space.
    struct Glyph {
        float x = 0;
        float width = 0;
        float advance = 0;
    };
    static Glyph GetGlyph(char c);
    // Width of `text` at scale 1.
    static float MeasureNum(const char* text);
    static constexpr float kNumAtlasWidth = 416;
    static constexpr float kNumAtlasHeight = 48;

    // Inspection (tests, debug).
    int GetMode() const { return mode_; }
    int GetFocus() const { return focus_; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    float GetOpening() const { return opening_; }
    int GetAction() const { return action_; }
    int GetActionSlot() const { return actionSlot_; }
    bool IsOpen() const { return atlas_ && opening_ >= 1 && !closing_; }
    bool IsBuilding() const { return buildSlot_ >= 0; }
    int GetBuildSlot() const { return buildSlot_; }
    const ThumbMaker::State* GetSlotState(int slot) const { return slots_[slot].state.get(); }
    const RenderTexture* GetThumbnail(int slot) const { return slots_[slot].thumbnail.get(); }
    // The texts of a slot's two lines as last built (UTF-8).
    const std::string& GetLineText(int slot, int line) const { return slots_[slot].lineText[line]; }
    // The script thumbnails replay (g_script unless set; tests).
    void SetScript(const Script* script) { script_ = script; }

    // The top of slot `slot` on the screen for a scroll position.
    static float SlotTop(int slot, float scroll) {
        return static_cast<float>(slot) * kPitch - (scroll - kListTop);
    }
    // Where a focus at `slot` needs the list: the position ChangeFocus scrolls to from `scroll`.
    static float ScrollToShow(int slot, float scroll);

private:
    struct Slot {
        std::unique_ptr<ThumbMaker::State> state;
        std::unique_ptr<RenderTexture> thumbnail;
        Text lines[2];
        std::string lineText[2];
        bool dirty = true;
    };

    bool First();
    bool Main(bool& active);
    void ReadKeys();
    void Ask(int action, const char* question, int voice, bool afterClose, std::function<void()> yes);
    void Act(int action);
    void SetScroll(float scroll);
    void FocusIntoView();
    void StartBuild(int slot);
    void TakeBuild();
    void ThreadMain();
    void UpdateSlots();
    void BuildLines(int slot);
    void ForgetThumbnail(int slot);
    void RenderList(float shift);
    void RenderSlot(int slot, float x, float y);
    void DrawFocus(float x, float y, float height) const;
    void DrawNum(float x, float y, uint32_t argb, const char* text, int alignment, float scale) const;
    void DrawAtlas(const char* name, float x0, float y0, float x1, float y1, uint32_t argb) const;
    void StoreSaveData(std::function<void(bool)> done);

    int mode_;
    GameData data_;
    std::function<void(int)> done_;
    GestureRecognizer recognizer_;
    TaskPool pool_;
    CachedFile::EntryRef atlasFile_;
    std::unique_ptr<TXA4> atlas_;
    bool atlasTried_ = false;
    Mover backPress_{0.0f};
    Mover scroll_{0.0f};
    float fling_ = 0;
    ScrollBar scrollBar_;
    DefaultPronouner pronouner_;
    int focus_ = 0;
    int action_ = ACTION_NONE;
    int actionSlot_ = -1;
    int touched_ = AREA_ELSEWHERE;
    int pressed_ = -1;
    float opening_ = 0;
    bool closing_ = false;
    bool loaded_ = false;
    bool killed_ = false;
    // A save or delete is being written: no second one starts.
    bool storing_ = false;
    const Script* script_ = nullptr;

    // The thumbnail worker. Only ThreadMain writes result_, before it sets ready_ (release);
    // the GL thread reads it after seeing ready_ (acquire) and joining.
    std::thread worker_;
    int buildSlot_ = -1;
    GameData buildData_;
    std::shared_ptr<const StoryFlags> buildFlags_;
    const Script* buildScript_ = nullptr;
    bool invalidated_ = false;
    std::unique_ptr<ThumbMaker::State> result_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> abort_{false};

    std::unique_ptr<ThumbMaker> maker_;
    int makerSlot_ = -1;
    Slot slots_[kSlots];
};

// Task factories. The save menu saves a copy of `data`.
std::unique_ptr<Task> CreateSaveMenu(std::function<void(int)> done, const GameData& data);
std::unique_ptr<Task> CreateLoadMenu(std::function<void(int)> done);

}  // namespace rinto
