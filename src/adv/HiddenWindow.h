// Hides the message window and the choices until the next tap, so the picture can be seen
// whole. Modal: nothing beneath it and not the scene gets input while it lives.
#pragma once

#include "adv/ADV.h"
#include "app/GestureRecognizer.h"
#include "app/Task.h"

namespace rinto {

class ADV::HiddenWindow : public Task, public GestureRecognizer::Listener {
public:
    // Calls the scene's Hidden(true); the destructor calls Hidden(false).
    explicit HiddenWindow(ADV* scene);
    ~HiddenWindow() override;

    bool IsKilled() override { return finished_; }
    bool UI(bool active) override;
    void Update(float /*frames*/) override {}

    bool OnBegin(GestureRecognizer* /*recognizer*/, int /*x*/, int /*y*/) override { return true; }
    void OnEnd(GestureRecognizer* /*recognizer*/) override {}
    void OnShowPress(GestureRecognizer* /*recognizer*/, int /*x*/, int /*y*/) override {}
    void OnTap(GestureRecognizer* recognizer, int x, int y) override;
    void OnLongPress(GestureRecognizer* /*recognizer*/, int /*x*/, int /*y*/) override {}
    void OnScroll(GestureRecognizer* /*recognizer*/, int /*x0*/, int /*y0*/, int /*x1*/,
                  int /*y1*/) override {}
    void OnFling(GestureRecognizer* /*recognizer*/, int /*vx*/, int /*vy*/) override {}
    void OnCancel(GestureRecognizer* /*recognizer*/) override {}

private:
    ADV* scene_;
    GestureRecognizer recognizer_;
    bool finished_ = false;
};

}  // namespace rinto
