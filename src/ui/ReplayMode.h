// The scene replay: eighty story scenes behind the gallery's eight character tabs, each shown
// by its thumbnail once the story has set its seen value. Choosing one plays it in the
// adventure scene; when it ends the adventure scene comes back here on the scene's tab and row.
// GL thread only.
//
// Keys: left/right move the focus along the list (past either end onto the next tab), up/down
// by a row, the wheel scrolls, Enter plays the focused scene, Escape or the right button goes
// back to the extras.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"
#include "ui/CGMode.h"
#include "ui/ScrollBar.h"

namespace rinto {

class TXA4;

class ReplayMode : public Scene, public GestureRecognizer::Listener {
public:
    struct ThumbInfo {
        std::string thumbnail;
        // -1 for a scene not yet seen.
        int selector = -1;
        Mover press{0};
    };
    struct ItemInfo {
        int tab;
        const char* thumbnail;
        int seenIndex;
        int selector;
    };

    static constexpr int kTabCount = CGMode::kTabCount;
    static constexpr int kItemCount = 80;
    static const ItemInfo _itemInfos[kItemCount];
    // The tabs are the gallery's.
    static const CGMode::TabInfo* TabInfos() { return CGMode::_tabInfos; }

    static constexpr int kColumns = 4;
    static constexpr float kThumbLeft = 180;
    static constexpr float kThumbWidth = 384;
    static constexpr float kThumbHeight = 216;
    static constexpr float kPitchX = 404;
    static constexpr float kPitchY = 236;
    static constexpr float kListTop = 176;
    static constexpr float kListBottom = 967;
    static constexpr float kListHeight = 792;
    // GetTouchMenu: the back button, and 10 + tab for a tab other than the current one.
    static constexpr int kMenuBack = 1;
    static constexpr int kMenuTabBase = 10;
    static constexpr int kMenuList = -1;

    // `selector` -1 opens the first tab; a replay selector opens its tab with the focus on it.
    explicit ReplayMode(int selector);
    ~ReplayMode() override;

    void Update(float frames) override;
    void Render() override;

    void Start();
    bool Main(bool& active);
    void Exit();
    // Plays the focused scene; the error sound for one not yet seen.
    void Decide();
    void StartADV(int selector);
    void ChangeChar(int tab);
    void ChangeFocus(int item);
    // Where the scroll goes so that `item` is in view from `position`.
    float CalcY(int item, int position) const;
    float SaturateY(int y) const;
    int GetTouchMenu(int x, int y) const;
    int GetTouchItem(int x, int y) const;

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer* recognizer) override;
    void OnShowPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* recognizer, int x, int y) override;
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer* recognizer) override;

    TaskPool& GetTaskPool() { return pool_; }
    const TXA4* GetAtlas() const { return atlas_.get(); }
    void SetAtlas(std::unique_ptr<TXA4>&& atlas);
    const std::vector<ThumbInfo>& GetItems(int tab) const { return tabs_[static_cast<size_t>(tab)].items; }
    int GetRows(int tab) const { return tabs_[static_cast<size_t>(tab)].rows; }
    int GetCurrentTab() const { return current_; }
    int GetFocus() const { return focus_; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    // 0 ... rows × 236 − 812, 0 when negative.
    float GetScrollMax() const;
    float GetContentLength() const;
    float GetVelocity() const { return velocity_; }
    bool IsStarted() const { return started_; }
    bool IsExiting() const { return exiting_; }
    // Test hook: a tab's list as if the scenario had that many scenes (all unseen).
    void SetItemCount(int tab, int count);

private:
    struct Tab {
        std::vector<ThumbInfo> items;
        int rows = 0;
        Mover press{0};
    };

    void ReadKeys();
    Mover* PressOf(int target);

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    Mover black_{0};
    Mover bands_{0};
    Tab tabs_[kTabCount];
    int current_ = 0;
    Mover scroll_{0};
    ScrollBar scrollBar_;
    Mover backPress_{0};
    bool exiting_ = false;
    bool started_ = false;
    int focus_ = 0;
    int target_ = -1;
    int item_ = -1;
    float velocity_ = 0;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

SceneFactory CreateReplayMode(int selector);

}  // namespace rinto
