// The title screen, shown after start-up and whenever a story ends: the title picture dissolves
// in, "start" pulses until the player taps, the menu banners slide in, and a banner starts a new
// story or opens the load menu, the configuration, the name entry or the extras. Test builds
// have a debug menu behind the top-left corner. GL thread only.
//
// Keys: Enter or Space for start; left/right move the cursor along the banners, Enter chooses.
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "base/Point.h"
#include "base/Size.h"
#include "graphics/Mover.h"

namespace rinto {

class TXA4;

class Title : public Scene, public GestureRecognizer::Listener {
public:
    class First;
    class PressStart;

    enum ITEM { ITEM_NEW_GAME = 0, ITEM_LOAD = 1, ITEM_NAME_ENTRY = 2, ITEM_CONFIG = 3, ITEM_EXTRAS = 5 };

    struct MenuItem {
        int type = 0;
        // Vertical offset: kHiddenSlide below, 0 in place, kRaisedSlide lifted.
        Mover slide;
        // 0 ... 1, towards 1 on the cursor's item.
        Mover highlight;
    };

    // Where each item type sits and what it answers to, logical units.
    struct ItemInfo {
        int type;
        Point position;
        Size touch;
        // The system voice of choosing it.
        int voice;
    };
    static const ItemInfo _menupos[];
    static const ItemInfo* GetItemInfo(int type);

    static constexpr float kHiddenSlide = 440;
    static constexpr float kRaisedSlide = -40;
    static constexpr float kLogoStart = 240;
    static constexpr float kLogoMenu = 12;
    static constexpr int kDebugCorner = 100;

    // `item` -1 starts with the "start" prompt; an item type starts with the menu shown and the
    // cursor on that item.
    explicit Title(int item);
    ~Title() override;

    void Update(float frames) override;
    void Render() override;

    void InitMenu(int item);
    // Called by First once the picture is there and the dissolve begins.
    void Prepare();
    // Called by First once the dissolve has ended.
    void Start();
    void PlayBGM();
    // Every item hidden below the screen, or in place with no highlight.
    void MenuItemInit(bool hidden);
    void MenuItemIn();
    void MenuItemOut(int index);
    bool IsMenuMoving() const;
    void SetCursor(int index);
    // The menu's input while it is in; false once the menu goes out (the task then ends).
    bool Main(bool& active);
    void Decide(int index);
    void StartADV(int selector);
    // The callback of the menus the title opens: 1 when the menu has closed.
    void ReturnMenu(int result);
    // The item index under the point, kDebugCorner for the debug corner of a test build, or -1.
    int GetTouchItem(int x, int y) const;
    void DebugMenu();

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
    const std::vector<MenuItem>& GetItems() const { return items_; }
    int GetCursor() const { return cursor_; }
    bool IsMenuOut() const { return menuOut_; }
    bool IsDebugVisible() const { return debugVisible_; }
    // How many menu input tasks run; at most one.
    int GetMainCount() const { return mainCount_; }
    // The loading and the dissolve are over.
    bool IsStarted() const { return started_; }
    float GetLogoTop() const { return logo_.GetCurrentPos(); }
    float GetBlackFade() const { return black_.GetCurrentPos(); }
    float GetBands() const { return bands_.GetCurrentPos(); }
    long GetFrameCount() const { return frameCount_; }

    // The sparkle frame shown at `frameCount` and the weight of the next one blended over it.
    static int SparkleFrame(long frameCount);
    static float SparkleBlend(long frameCount);

private:
    void Raise(int index);
    void Lower(int index);
    void ReadKeys();
    void OpenMenu(std::unique_ptr<Task> menu);
    void DebugTestMode();
    void DebugAllClear();
    void DebugUnlockAll();
    void RenderItems();
    void RenderLogo();

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    Mover black_{0.0f};
    Mover bands_{0.0f};
    Mover logo_{kLogoStart};
    std::vector<MenuItem> items_;
    int cursor_ = -1;
    int pressed_ = -1;
    bool menuOut_ = false;
    bool debugVisible_ = false;
    bool testBuild_ = false;
    int mainCount_ = 0;
    bool started_ = false;
    long frameCount_ = 0;
    // Last: its tasks go first, while the title they point at is whole.
    TaskPool pool_;
};

// Scene factory (see Title(int)).
SceneFactory CreateTitle(int item);

}  // namespace rinto
