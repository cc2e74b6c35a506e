// The picture gallery: the story's event pictures in sets per character, shown as thumbnails
// behind eight character tabs, each set with its count of seen pictures. A set with something
// seen opens the viewer on its first seen picture; the viewer pages through the seen ones.
// What is seen follows the save data's picture flags. GL thread only.
//
// Keys: left/right change tabs, up/down and the wheel scroll, Enter opens the first set in view,
// Escape or the right button goes back to the extras.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"
#include "ui/ScrollBar.h"

namespace rinto {

class TXA4;

class CGMode : public Scene, public GestureRecognizer::Listener {
public:
    class Viewer;

    struct Set {
        // The set's sprite, or "nodata" when none of its pictures has been seen.
        std::string thumbnail;
        // Picture ids of the seen ones, in table order.
        std::vector<int> seen;
        int total = 0;
    };
    struct Tab {
        std::vector<Set> sets;
        int seen = 0;
        int total = 0;
    };
    struct TabInfo {
        const char* background;
        const char* on;
        const char* off;
        float x, y, width, height;
    };

    static constexpr int kTabCount = 8;
    static const TabInfo _tabInfos[kTabCount];
    static constexpr int kColumns = 4;
    static constexpr float kThumbWidth = 384;
    static constexpr float kThumbHeight = 216;
    static constexpr float kThumbLeft = 180;
    static constexpr float kThumbPitchX = 404;
    static constexpr float kThumbPitchY = 236;
    static constexpr float kListTop = 176;
    static constexpr float kListBottom = 967;
    static constexpr float kListHeight = kListBottom - kListTop + 1;
    // Touch targets besides thumbnails (0 ...) and tabs.
    static constexpr int kBackButton = -2;
    static constexpr int kTabBase = 1000;

    CGMode();
    ~CGMode() override;

    void Update(float frames) override;
    void Render() override;

    void Start();
    bool Main(bool& active);
    void ChangeChar(int tab);
    // Opens the focused set: the error sound when nothing of it has been seen.
    void Decide();
    void Exit();
    // The scroll position moved by `delta` within the range; the focus follows.
    void Scroll(float delta);
    // A thumbnail index of the current tab, kTabBase + tab, kBackButton, or -1.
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
    const Tab& GetTab(int tab) const { return tabs_[static_cast<size_t>(tab)]; }
    int GetCurrentTab() const { return current_; }
    int GetFocus() const { return focus_; }
    void SetFocus(int focus) { focus_ = focus; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    float GetScrollMax() const;
    float GetVelocity() const { return velocity_; }
    const ScrollBar& GetScrollBar() const { return scrollBar_; }
    bool IsStarted() const { return started_; }
    bool IsExiting() const { return exiting_; }
    // The viewer showing a picture now, null while the grid is shown.
    Viewer* GetViewer() const { return viewer_; }
    void SetViewer(Viewer* viewer) { viewer_ = viewer; }
    // The "%d/%d" under a thumbnail.
    static std::string CountText(const Set& set);

private:
    void Build();
    void ReadKeys();
    void RenderCount(const Set& set, float right, float top) const;

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    Tab tabs_[kTabCount];
    int current_ = 0;
    int focus_ = 0;
    Mover scroll_{0};
    ScrollBar scrollBar_;
    Mover backPress_{0};
    float velocity_ = 0;
    int touched_ = -1;
    bool exiting_ = false;
    bool started_ = false;
    Viewer* viewer_ = nullptr;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

SceneFactory CreateCGMode();

}  // namespace rinto
