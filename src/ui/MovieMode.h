// The movie room: the three movies of the scenario as framed thumbnails; a tap plays one full
// screen over a black cover, then the room takes the input back. All three are always offered.
// GL thread only.
//
// Keys: left/right move the focus, Enter plays, Escape or the right button goes back to the
// extras (during a movie Enter or Escape skips it).
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "graphics/Mover.h"

namespace rinto {

class TXA4;

class MovieMode : public Scene, public GestureRecognizer::Listener {
public:
    class Viewer;

    struct Item {
        int index = 0;
        float x = 0;
        float y = 0;
        Mover press{0};
    };

    static constexpr int kItemCount = 3;
    // The thumbnail sprite of each movie, in table order.
    static const char* const _thumbnails[kItemCount];
    static constexpr float kFrameWidth = 528;
    static constexpr float kFrameHeight = 720;
    static constexpr float kThumbLeft = 138;
    static constexpr float kThumbTop = 190;
    static constexpr float kThumbWidth = 256;
    static constexpr float kThumbHeight = 384;
    // GetTouchMenu answers.
    static constexpr int kAreaList = -1;
    static constexpr int kAreaNone = 0;
    static constexpr int kAreaBack = 1;

    MovieMode();
    ~MovieMode() override;

    void Update(float frames) override;
    void Render() override;

    void Start();
    bool Main(bool& active);
    // Plays movie `item`; -1 goes back to the extras.
    void Decide(int item);
    bool IsMenuMoving() const;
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
    const std::vector<Item>& GetItems() const { return items_; }
    int GetFocus() const { return focus_; }
    bool IsExiting() const { return exiting_; }
    bool IsStarted() const { return started_; }
    // The viewer playing now, null between movies.
    Viewer* GetViewer() const { return viewer_; }
    void ViewerEnded();

private:
    void ReadKeys();
    Mover* PressOf(int area, int item);

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    std::vector<Item> items_;
    int focus_ = 0;
    int touchedArea_ = -1;
    int touchedItem_ = -1;
    Mover backPress_{0};
    bool exiting_ = false;
    bool started_ = false;
    Viewer* viewer_ = nullptr;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

SceneFactory CreateMovieMode();

}  // namespace rinto
