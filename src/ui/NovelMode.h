// The novel reader: one chapter of the scenario's novel table, first its title on a cover, then
// (after a tap) its pages as one scrolling text. Leaving asks first and goes back to the special
// stories page on the chapter's character. GL thread only.
//
// Keys: Enter turns from the cover to the text, up/down and the wheel scroll, Escape or the right
// button asks to leave.
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Scene.h"
#include "app/TaskPool.h"
#include "graphics/Dissolver.h"
#include "graphics/Mover.h"
#include "graphics/Text.h"
#include "message/DefaultPronouner.h"
#include "ui/ScrollBar.h"

namespace rinto {

class TXA4;

class NovelMode : public Scene, public GestureRecognizer::Listener {
public:
    static constexpr float kViewTop = 88;
    static constexpr float kViewHeight = 904;
    static constexpr float kPageGap = 60;
    static constexpr unsigned kDissolveFrames = 60;
    static constexpr float kBackX = 1781;
    static constexpr float kBackY = 968;
    static constexpr float kBackSize = 118;

    explicit NovelMode(int chapter);
    ~NovelMode() override;

    void Update(float frames) override;
    void Render() override;

    void Start() {}
    // Asks whether to leave; "yes" goes back to the special stories page.
    void Exit();
    // Clamped to 0 ... max(0, total height − view height).
    float SaturateY(float y) const;
    // 0 on the back button, else −1.
    int GetTouchItem(int x, int y) const;
    // From the cover to the text, dissolving.
    void BeginReading();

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
    bool IsReading() const { return reading_; }
    bool IsOpened() const { return opened_; }
    int GetChapter() const { return chapter_; }
    int GetMusic() const { return music_; }
    const Text& GetTitle() const { return title_; }
    size_t GetPageCount() const { return pages_.size(); }
    float GetTotalHeight() const { return total_; }
    // Test hook: the pages as if their heights added up to `total`.
    void SetTotalHeight(float total) { total_ = total; }
    float GetScroll() const { return scroll_.GetCurrentPos(); }
    float GetVelocity() const { return velocity_; }
    bool HasScrollBar() const { return total_ > kViewHeight - 1; }
    // True while a leave question is open.
    bool IsAsking() const { return asking_; }

private:
    void ReadKeys();
    void ScrollTo(float y);

    GestureRecognizer recognizer_;
    std::unique_ptr<TXA4> atlas_;
    bool reading_ = false;
    bool opened_ = false;
    bool asking_ = false;
    int chapter_ = 0;
    int music_ = -1;
    Text title_;
    std::vector<std::unique_ptr<Text>> pages_;
    float total_ = 0;
    Mover scroll_{0};
    float velocity_ = 0;
    Mover backPress_{0};
    int target_ = -1;
    ScrollBar scrollBar_;
    Dissolver dissolver_;
    DefaultPronouner pronouner_;
    // Last: its tasks go first, while the scene they point at is whole.
    TaskPool pool_;
};

SceneFactory CreateNovelMode(int chapter);

}  // namespace rinto
