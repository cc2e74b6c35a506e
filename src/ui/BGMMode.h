// The music room: every piece of the scenario's music-room table as a plate in a scrolling
// two-column list, playable once heard in the story, a row of player controls (previous, play,
// stop, next, repeat one) and a now-playing strip that scrolls its title along. A piece plays
// once; the room then goes on through the playable ones in table order. GL thread only.
//
// Keys: the arrows move the focus over the plates, the wheel scrolls, Enter plays the focused
// plate, Escape or the right button goes back to the extras.
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"
#include "ui/ScrollBar.h"

namespace rinto {

class TXA4;
struct MusicTable;

class BGMMode : public Scene, public GestureRecognizer::Listener {
public:
    struct Entry {
        const MusicTable* table = nullptr;
        // Which title the plate shows: 0 (the locked title) until heard.
        int titleImage = 0;
        bool available = false;
    };
    struct Ctrl {
        int index = 0;
    };
    enum CTRL { CTRL_PREV = 0, CTRL_PLAY = 1, CTRL_STOP = 2, CTRL_NEXT = 3, CTRL_REPEAT = 4, CTRL_COUNT = 5 };

    static constexpr float kPlateLeft = 72;
    static constexpr float kPlatePitchX = 870;
    static constexpr float kPlateWidth = 850;
    static constexpr float kPlateHeight = 120;
    static constexpr float kRowPitch = 136;
    static constexpr float kListTop = 176;
    static constexpr float kListHeight = 792;
    static constexpr float kMarqueeLength = 776;
    static constexpr float kMarqueeSpeed = kMarqueeLength / 180;
    // GetTouchMenu answers.
    static constexpr int kMenuList = -1;
    static constexpr int kMenuNone = 0;
    static constexpr int kMenuBack = 1;
    static constexpr int kMenuCtrl = 10;

    BGMMode();
    ~BGMMode() override;

    void Update(float frames) override;
    void Render() override;

    void Start();
    bool Main(bool& active);
    void Exit();
    // False (with the error sound) for an entry not heard yet. Tapping the piece that plays
    // leaves it playing.
    bool Play(int entry);
    void Stop();
    void Next();
    void Prev();
    void Scroll(float delta);
    void ChangeFocus(int entry);
    // Keeps the focus's row inside the window at scroll position `position`.
    void MoveFocus(int position);
    float CalcY(int entry, float position) const;
    float SaturateY(float position) const;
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
    const std::vector<Entry>& GetEntries() const { return entries_; }
    const std::vector<int>& GetAvailable() const { return available_; }
    int GetFocus() const { return focus_; }
    // Moves the focus without scrolling.
    void SetFocus(int entry) { focus_ = entry; }
    int GetCurrent() const { return current_; }
    int GetPlaying() const { return playing_; }
    bool IsRepeatOne() const { return repeatOne_; }
    float GetMarquee() const { return marquee_; }
    const Mover& GetFlash() const { return flash_; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    float GetScrollMax() const;
    float GetContentLength() const;
    float GetVelocity() const { return velocity_; }
    const ScrollBar& GetScrollBar() const { return scrollBar_; }
    bool IsScrollBarShown() const { return GetContentLength() > kListHeight - 1; }
    bool IsExiting() const { return exiting_; }
    bool IsStarted() const { return started_; }
    // Whether control `index` is lit.
    bool IsLit(int index) const;

private:
    void StartPiece(int entry);
    // The playing piece ended before a sound of it was heard: logged once, and the room goes on
    // with the next playable piece.
    void SkipUnplayable();
    // The end of a piece: the next heard entry in table order that can be played, wrapping round.
    void PlayFollowing();
    void Flash();
    void ReadKeys();
    void RenderPlates() const;
    void RenderNowPlaying() const;

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    std::vector<Entry> entries_;
    std::vector<int> available_;
    std::vector<Ctrl> ctrls_;
    int focus_ = 0;
    int current_ = -1;
    int playing_ = -1;
    bool repeatOne_ = false;
    float marquee_ = 0;
    Mover flash_{0};
    Mover scroll_{0};
    float velocity_ = 0;
    ScrollBar scrollBar_;
    Mover backPress_{0};
    bool exiting_ = false;
    bool started_ = false;
    int target_ = -1;
    int touchedEntry_ = -1;
    // Whether the piece that plays has been heard to run; one that ends without is unplayable.
    bool playingHeard_ = false;
    std::vector<bool> unplayable_;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

SceneFactory CreateBGMMode();

}  // namespace rinto
