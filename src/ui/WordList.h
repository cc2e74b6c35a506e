// The word list: the glossary of the story's word table (Script::GetWordInfo) as a scrolling list
// of labels. A word the player has met (the story's TIPS) opens to its title and description in
// the panel on the right; one met but never opened carries a "new" mark until its first opening;
// one never met shows "？？？？？" and answers with the error sound. It slides in from the right
// over the scene. Its pictures are "/wordlist.txa". GL thread only.
//
// The met and opened flags are the save data's tips flags (bits 2 × index and 2 × index + 1). An
// opening marks its bit in g_saveData at once; it reaches the file with the next save.
//
// Keys: up/down move the focus (page up/down by a screen, Home/End to the ends), Enter opens the
// focused word, Escape (or the right button) closes; the wheel scrolls.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "message/DefaultPronouner.h"
#include "ui/ScrollBar.h"

namespace rinto {

class TXA4;

class WordList : public Task, public GestureRecognizer::Listener {
public:
    class First;

    enum STATE { STATE_UNMET = 0, STATE_MET = 1, STATE_OPENED = 2 };
    // Where a touch began.
    enum AREA { AREA_NONE = 0, AREA_BACK = 1, AREA_LIST = -1 };

    struct Entry {
        int state = STATE_UNMET;
        Text label;
        // 1 when tapped, back to 0.
        Mover press;
        // 1 while the "new" mark shows.
        Mover fresh;
    };

    // Logical units: rows at a pitch, the list window, the back button.
    static constexpr float kPitch = 97;
    static constexpr float kRowHeight = 88;
    static constexpr float kRowLeft = 100;
    static constexpr float kRowWidth = 490;
    static constexpr float kListTop = 176;
    static constexpr float kListHeight = 792;
    // A focus row further down than this from the window's top is out of view.
    static constexpr float kFocusWindow = 704;
    // The list column: touches there scroll the list.
    static constexpr float kListRight = 612;
    static constexpr float kBackLeft = 1744;
    static constexpr float kBackTop = 28;
    static constexpr float kBackSize = 112;
    static constexpr float kOpenRate = 0.1f;
    static constexpr float kPressRate = 0.2f;
    static constexpr float kFocusFrames = 4;
    static constexpr float kNewMarkFrames = 3;
    static constexpr float kFlingDecay = 0.95f;
    static constexpr int kPageRows = 7;

    // `callback` gets 0 when the list starts closing and 1 once it has gone.
    explicit WordList(std::function<void(int)> callback);
    ~WordList() override;

    // How far a list of `count` words scrolls: none when they fit.
    static float ScrollRange(int count);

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

    // Called by First: the pictures, then the opening.
    void SetAtlas(std::unique_ptr<TXA4>&& atlas);
    void Start();
    // Called by First when the pictures never come: the error sound, and the list is gone.
    void Fail();
    void Close();
    // Opens the focused word (the error sound for one never met).
    void Decide();
    // Shows the title and description of `row` and marks it opened.
    void SetText(int row);
    // Focus on `row`, scrolling it into view.
    void ChangeFocus(int row);

    // The row under a point of the screen, or -1.
    int GetTouchRow(int x, int y) const;
    int GetEntryCount() const { return static_cast<int>(entries_.size()); }
    const Entry& GetEntry(int row) const { return entries_[static_cast<size_t>(row)]; }
    int GetFocus() const { return focus_; }
    // The row whose texts the panel shows, or -1.
    int GetShown() const { return shown_; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    float GetOpening() const { return opening_; }
    bool IsScrollBarShown() const { return ScrollRange(GetEntryCount()) > 0; }
    // Every word has been opened: the completion badge shows.
    bool IsCompleted() const;
    const ScrollBar& GetScrollBar() const { return scrollBar_; }
    TaskPool& GetTaskPool() { return pool_; }
    const TXA4* GetAtlas() const { return atlas_.get(); }

private:
    bool Main(bool& active);
    void ReadKeys();
    // Scroll at once to `position` (clamped), the focus kept in view.
    void ScrollTo(float position);
    void FocusIntoView();
    void RenderList(const Matrix& shift, const Matrix& projection);

    std::function<void(int)> callback_;
    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    Mover backPress_;
    Mover scroll_;
    float velocity_ = 0;
    ScrollBar scrollBar_;
    DefaultPronouner pronouner_;
    Text title_;
    Text description_;
    std::vector<Entry> entries_;
    int focus_ = 0;
    int shown_ = -1;
    int area_ = AREA_NONE;
    int pressed_ = -1;
    float opening_ = 0;
    bool closing_ = false;
    bool killed_ = false;
    // Last: its tasks (holding callbacks into this list) go first.
    TaskPool pool_;
};

// Task factory (see WordList).
std::unique_ptr<Task> CreateWordList(std::function<void(int)> callback);

}  // namespace rinto
