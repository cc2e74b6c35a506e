// The extras scene: six tall panels that lead to the picture gallery, the scene replay, the music
// room, the movie room, the special stories and the word list, and a back button to the title.
// The panels slide in on a fresh visit; coming back from one of the rooms they are already there
// with the cursor on that room's panel. GL thread only.
//
// Keys: left/right move the cursor along the panels (they run right to left in type order),
// Enter chooses, Escape or the right button goes back to the title.
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "base/Rect.h"
#include "graphics/Mover.h"

namespace rinto {

class TXA4;

class OmakeMode : public Scene, public GestureRecognizer::Listener {
public:
    class First;

    enum TYPE {
        TYPE_GALLERY = 0,
        TYPE_REPLAY = 1,
        TYPE_MUSIC = 2,
        TYPE_MOVIE = 3,
        TYPE_SPECIAL = 4,
        TYPE_TIPS = 5
    };

    struct MenuItem {
        int type = 0;
        float x = 0;
        // Top of the panel: kHiddenTop below the screen, kShownTop in place.
        Mover slide;
        // 0 ... 1: the press zoom and flash.
        Mover press;
        // 0 ... 1, towards 1 on the cursor's panel.
        Mover highlight;
    };

    // The panel sprites by type; each has a companion NAME_flash.
    static const char* const _textbl[];
    static constexpr int kItemCount = 6;
    static constexpr float kPanelWidth = 264;
    static constexpr float kPanelHeight = 800;
    static constexpr float kPanelPitch = 258;
    static constexpr float kHiddenTop = 1080;
    static constexpr float kShownTop = 152;
    static constexpr int kBackButton = 100;
    static const Rect kBackRect;

    // `item` -1 slides the panels in; a panel type starts with them in place and the cursor there.
    explicit OmakeMode(int item);
    ~OmakeMode() override;

    void Update(float frames) override;
    void Render() override;

    // Called by First when the dissolve begins / has ended.
    void Prepare();
    void Start();
    // The input while the menu is in; false once it has gone out (the task then ends).
    bool Main(bool& active);
    // Panel `index`, or -1 for the back button.
    void Decide(int index);
    // The panel index under the point, kBackButton, or -1.
    int GetTouchItem(int x, int y) const;
    void SetCursor(int index);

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
    // How many input tasks run; at most one.
    int GetMainCount() const { return mainCount_; }
    bool IsStarted() const { return started_; }
    bool IsMenuMoving() const;

private:
    // Starts the input task unless one runs.
    void StartInput();
    // Scene switches and the word list: what panel `type` opens; false when it is not there yet.
    bool Open(int type);
    void ReadKeys();
    Mover* PressOf(int pressed);

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    Mover backPress_{0};
    std::vector<MenuItem> items_;
    int cursor_ = -1;
    bool freshVisit_ = true;
    int pressed_ = -1;
    bool menuOut_ = false;
    int mainCount_ = 0;
    bool started_ = false;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

// Scene factory (see OmakeMode(int)).
SceneFactory CreateOmakeMode(int item);

}  // namespace rinto
