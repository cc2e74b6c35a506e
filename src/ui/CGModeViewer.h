// The gallery's full-screen viewer of one seen picture: dissolves in from the frame shown, pans
// a picture larger than the screen by drag and fling, and on a tap goes on to the next seen
// picture of the set (a new viewer) or, after the last, fades out. Takes the gallery's input
// while it lives. GL thread only.
//
// Keys: Enter goes on as a tap does, Escape or the right button fades back to the grid.
#pragma once

#include <memory>
#include <vector>

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "graphics/Dissolver.h"
#include "ui/CGMode.h"

namespace rinto {

class Layer;
class LayerLoader;

class CGMode::Viewer : public Task, public GestureRecognizer::Listener {
public:
    enum STATE {
        STATE_SNAPSHOT = 0,
        STATE_LOADING = 1,
        STATE_DISSOLVE = 2,
        STATE_SHOWN = 3,
        STATE_FADE = 4,
        STATE_DONE = -1
    };

    static constexpr unsigned kDissolveFrames = 20;
    static constexpr float kFadeFrames = 20;
    // The pan works in the layers' 960 x 544 space.
    static constexpr float kSpaceWidth = 960;
    static constexpr float kSpaceHeight = 544;

    // Shows `pictures[index]`; the list is the set's seen pictures.
    Viewer(CGMode* mode, std::vector<int> pictures, size_t index);
    ~Viewer() override;

    bool IsKilled() override { return state_ == STATE_DONE; }
    bool UI(bool active) override;
    void Update(float frames) override;
    void Render() override;

    // The next seen picture, or the fade-out after the last.
    void Next();

    bool OnBegin(GestureRecognizer* recognizer, int x, int y) override;
    void OnEnd(GestureRecognizer*) override {}
    void OnShowPress(GestureRecognizer*, int, int) override {}
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer*, int, int) override {}
    void OnScroll(GestureRecognizer* recognizer, int x0, int y0, int x1, int y1) override;
    void OnFling(GestureRecognizer* recognizer, int vx, int vy) override;
    void OnCancel(GestureRecognizer*) override {}

    int GetState() const { return state_; }
    int GetPicture() const { return pictures_[index_]; }
    float GetOffsetX() const { return offsetX_; }
    float GetOffsetY() const { return offsetY_; }
    const Layer* GetLayer() const { return layer_.get(); }
    // The offset limits of a picture of `width` x `height` in the pan space.
    static float Limit(float size, float space);

private:
    void Pan(float dx, float dy);
    void Place();

    CGMode* mode_;
    GestureRecognizer recognizer_;
    std::vector<int> pictures_;
    size_t index_;
    int state_ = STATE_SNAPSHOT;
    bool handedOver_ = false;
    std::unique_ptr<LayerLoader> loader_;
    std::unique_ptr<Layer> layer_;
    Dissolver dissolver_;
    float width_ = 0;
    float height_ = 0;
    float offsetX_ = 0;
    float offsetY_ = 0;
    float velocityX_ = 0;
    float velocityY_ = 0;
};

}  // namespace rinto
