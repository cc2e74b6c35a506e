#include "adv/HiddenWindow.h"

#include "app/Pad.h"

namespace rinto {

ADV::HiddenWindow::HiddenWindow(ADV* scene) : scene_(scene), recognizer_(this) {
    scene_->Hidden(true);
}

ADV::HiddenWindow::~HiddenWindow() {
    scene_->Hidden(false);
}

bool ADV::HiddenWindow::UI(bool active) {
    if (!active || finished_) {
        recognizer_.Cancel();
        return false;
    }
    recognizer_.Update();
    // Any key that would act on the story brings the window back as a tap does.
    if (Pad::IsKeyPressed(Pad::KEY_DECIDE | Pad::KEY_CANCEL | Pad::KEY_HIDE)) finished_ = true;
    return false;
}

void ADV::HiddenWindow::OnTap(GestureRecognizer* /*recognizer*/, int /*x*/, int /*y*/) {
    finished_ = true;
}

}  // namespace rinto
