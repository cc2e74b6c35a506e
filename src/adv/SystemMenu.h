// The menu the player opens from the story: a column of large buttons sliding in from the left
// over the blurred story (save, load, configuration, word list, leave; special stories and scene
// replays have no save or load). A task in the scene's pool; while it lives the scene is
// suspended (ADV::MenuIn), and the sub-menus and the leave question it opens are tasks in the
// same pool, above it. Its pictures are "/sysmenu.txa"; without them it plays the error sound
// and gives the story back. GL thread only.
//
// Keys: Escape (or the right button) closes it, up/down move the cursor, Enter chooses.
#pragma once

#include <memory>
#include <vector>

#include "adv/ADV.h"
#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "graphics/Mover.h"
#include "storage/CachedFile.h"

namespace rinto {

class TXA4;

class ADV::SystemMenu : public Task, public GestureRecognizer::Listener {
public:
    enum TYPE { TYPE_SAVE = 0, TYPE_LOAD = 1, TYPE_CONFIG = 2, TYPE_WORDS = 3, TYPE_LEAVE = 4 };
    enum STATE { STATE_FINISHED = -1, STATE_LOADING = 0, STATE_OPEN = 1, STATE_CLOSING = 2 };

    struct Item {
        int type = 0;
        // 0 hidden ... 1 in place.
        Mover slide;
        // 0 ... 1 while pressed.
        Mover press;
        // 0 ... 1 on the keys' cursor.
        Mover focus;
    };

    static constexpr float kItemWidth = 456;
    static constexpr float kItemHeight = 136;
    static constexpr float kTop = 72;
    // Each item starts sliding this many frames after the one above it.
    static constexpr float kStaggerFrames = 4;
    static constexpr float kSlideFrames = 5;

    // Suspends the scene (MenuIn) and opens the atlas.
    explicit SystemMenu(ADV* scene);
    ~SystemMenu() override;

    bool IsKilled() override { return state_ < 0; }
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

    void In();
    void Out();
    // The cancel sound, out, and the story goes on.
    void Cancel();
    // What the cursor's item does, in a step of its own that takes the input for a frame.
    void Decide();
    void SetCursor(int index);
    // The item whose rectangle (as in place) holds the point, or -1.
    int GetTouchItem(int x, int y) const;
    bool IsMoving() const;

    int GetState() const { return state_; }
    int GetCursor() const { return cursor_; }
    const std::vector<Item>& GetItems() const { return items_; }
    // The question of the leave item for a scenario selector.
    static const char* LeaveQuestion(int selector);

private:
    // Every item towards `target` along `filter`, one after the other.
    void Slide(float target, unsigned filter);
    void Act(int type);
    void OpenSubMenu(std::unique_ptr<Task> menu, int voice, const char* sound);
    void AskLeave();
    void ReadKeys();
    int GetSelector() const;

    ADV* scene_;
    GestureRecognizer recognizer_;
    CachedFile::EntryRef atlasFile_;
    std::unique_ptr<TXA4> atlas_;
    std::vector<Item> items_;
    Mover timing0_{1.0f};
    Mover timing1_{0.0f};
    int state_ = STATE_LOADING;
    int cursor_ = 0;
    int pressed_ = -1;
    // The keys moved the cursor: it is drawn.
    bool keysUsed_ = false;
    // The story is being left: nothing more is chosen.
    bool leaving_ = false;
};

// Task factory: the system menu over `scene`.
std::unique_ptr<Task> CreateSystemMenu(ADV* scene);

}  // namespace rinto
