// The settings screen, opened over the title and over a story: fourteen settings in four titled
// groups on a list that scrolls (drag, fling, wheel) between the caption and the bottom band.
// Every change is written into g_saveData's configuration at once, so the players, the message
// window and the touch effect follow it while the menu is open; on leaving, the save file is
// written only when the configuration differs from what it was when the menu opened. Every text
// of the screen is a picture in "/config.txa". GL thread only.
//
// Keys: up/down (Home/End) move the focus, left/right change the focused setting (a slider by 5,
// an option, a voice card, the system-voice character), Enter toggles, Delete asks to restore
// the defaults, Escape or the right button leaves and saves; the wheel scrolls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Pad.h"
#include "app/Task.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"
#include "save/ConfigData.h"
#include "ui/ScrollBar.h"

namespace rinto {

class TXA4;

class ConfigMenu : public Task, public GestureRecognizer::Listener {
public:
    class First;
    class MenuItem;

    // The owner hears 0 when the menu starts to close and 1 once it has gone.
    using Callback = std::function<void(int)>;

    // What a touch began on.
    enum TARGET { TARGET_LIST = -1, TARGET_NONE = 0, TARGET_BACK = 1, TARGET_DEFAULT = 2 };

    // A group title: the group's first item starts at `top`, its last one ends at `end`, list
    // coordinates.
    struct Header {
        int group;
        int top;
        int end;
    };

    // The sprites of "/config.txa"; 0 for one the atlas lacks (it then draws nothing).
    struct Sprites {
        unsigned line = 0, wall = 0, category = 0, caption = 0, obi = 0;
        unsigned back = 0, backFlash = 0, defaults = 0, defaultsFlash = 0;
        unsigned item = 0, itemFocus = 0, left = 0, slider = 0;
        unsigned button = 0, buttonFlash = 0, right = 0;
        unsigned voiceOn = 0, voiceOff = 0, voiceFlash = 0;
        unsigned sysVoice = 0, lr = 0, lrFlash = 0;
    };

    static constexpr const char* kAtlasPath = "/config.txa";
    // The list shows list rows s ... s + kViewHeight on screen rows kViewTop ... kViewBottom.
    static constexpr int kViewTop = 236;
    static constexpr int kViewHeight = 732;
    static constexpr int kViewBottom = kViewTop + kViewHeight;
    // A group's title band above its first item, which is also the gap between two groups.
    static constexpr int kTitleHeight = 60;
    // Touches in the list are taken only between these columns.
    static constexpr int kListLeft = 129;
    static constexpr int kListRight = 1791;
    static constexpr float kHighlightRate = 0.2f;
    static constexpr float kOpenRate = 0.1f;
    static constexpr float kFocusScrollFrames = 4;
    // A fling slows by this factor a frame and stops below kFlingStop units a frame.
    static constexpr float kFlingDecay = 0.95f;
    static constexpr float kFlingStop = 0.1f;
    static constexpr int kWheelStep = 100;
    static constexpr int kKeyStep = 5;
    static constexpr int kItemCount = 14;
    static constexpr const char* kResetQuestion = "設定を初期値に戻します。よろしいですか？";

    // Reads and writes g_saveData, which must exist while the menu lives.
    explicit ConfigMenu(Callback callback);
    ~ConfigMenu() override;

    bool IsKilled() override { return closed_; }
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

    // Builds the items afresh from the configuration; the focus stays, clamped to the last item.
    void InitMenu();
    // Called by First once the atlas is there: the screen slides in, then takes input.
    void Start();
    // Slides out without saving.
    void Close();
    // Saves first when the configuration changed since the menu opened, then closes.
    void CloseWithSave();
    void SaveGame();
    // Asks, and on yes restores every configuration field's default.
    void ResetDefault();
    // The input step while the menu is open; false once it closes.
    bool Main(bool& active);
    void ChangeFocus(int index);
    // Moves the focus onto an item wholly inside the view that starts at list row `v`.
    void MoveFocus(int v);
    // The scroll position that shows item `index` when the view starts at `s`.
    int CalcY(int index, int s) const;
    // `v` kept between the list's top and the last row a full view can start at.
    float SaturateY(float v) const;
    // The target of a touch at a screen point.
    int GetTouchMenu(int x, int y) const;
    // The item containing list row `listY`, or -1 (the gaps between groups hold none).
    int GetTouchItem(int listY) const;

    // The highlight moves of a press: lit towards 1, a flash from 1 down, let go towards 0.
    static void Light(Mover& highlight);
    static void Flash(Mover& highlight);
    static void Release(Mover& highlight);

    // Drawing helpers of the items, list coordinates with the list's WVP set.
    void DrawBase(int top, int height, bool focused) const;
    // The item's name, row `row` of sprite "left"; `offset` from the item's top.
    void DrawLeft(int top, int row, int offset) const;
    void DrawCategory(const Header& header, float scroll) const;

    TaskPool& GetTaskPool() { return pool_; }
    void SetAtlas(std::unique_ptr<TXA4>&& atlas);
    const TXA4* GetAtlas() const { return atlas_.get(); }
    const Sprites& GetSprites() const { return sprites_; }
    const std::vector<std::unique_ptr<MenuItem>>& GetItems() const { return items_; }
    const std::vector<Header>& GetHeaders() const { return headers_; }
    int GetListHeight() const { return listHeight_; }
    int GetFocus() const { return focus_; }
    int GetPressed() const { return pressed_; }
    int GetTarget() const { return target_; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    bool IsScrolling() const { return scroll_.IsMoving(); }
    float GetFling() const { return fling_; }
    float GetOpen() const { return open_; }
    bool IsClosing() const { return closing_; }
    bool IsSaving() const { return saving_; }
    bool IsOpen() const { return mainRunning_; }
    float GetButtonHighlight(int target) const;
    const ConfigData& GetOpeningConfig() const { return opening_; }
    const ScrollBar& GetScrollBar() const { return scrollBar_; }

private:
    // Adds items to the list and the group headers around them.
    void AddItem(std::unique_ptr<MenuItem> item);
    void BeginGroup(int group);
    void EndGroup();
    // The list row under screen row `y`.
    int ListY(int y) const;
    void ScrollTo(int v);
    void ReadKeys();
    void RenderList(const Matrix& shifted) const;
    void RenderBar() const;

    GestureRecognizer recognizer_;
    Callback callback_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::vector<Header> headers_;
    std::unique_ptr<TXA4> atlas_;
    Sprites sprites_;
    bool closed_ = false;
    bool closing_ = false;
    bool saving_ = false;
    bool mainRunning_ = false;
    float open_ = 0.0f;
    int focus_ = 0;
    int pressed_ = -1;
    float fling_ = 0.0f;
    int target_ = TARGET_LIST;
    Mover backHighlight_{0.0f};
    Mover defaultHighlight_{0.0f};
    Mover scroll_{0.0f};
    ScrollBar scrollBar_;
    int listHeight_ = 0;
    int nextTop_ = 0;
    ConfigData opening_;
    // Last: its tasks go first, while the menu they point at is whole.
    TaskPool pool_;
};

// The menu as a task, or null (with a log line) when there is no save data to configure.
std::unique_ptr<Task> CreateConfigMenu(const ConfigMenu::Callback& callback);

}  // namespace rinto
