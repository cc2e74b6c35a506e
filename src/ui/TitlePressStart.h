// The "start" prompt of a fresh title: fades in and pulses until the player taps (or presses
// Enter or Space), then fades out and brings the menu in. It takes every input while it lives;
// a second tap while it fades out changes nothing. GL thread only.
#pragma once

#include "app/GestureRecognizer.h"
#include "app/Task.h"
#include "graphics/Mover.h"
#include "ui/Title.h"

namespace rinto {

class Title::PressStart : public Task, public GestureRecognizer::Listener {
public:
    static constexpr float kFadeRate = 0.02f;
    static constexpr float kPulseFrames = 80;

    explicit PressStart(Title* title);

    bool IsKilled() override { return done_; }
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

    bool IsDecided() const { return decided_; }
    // The prompt's alpha now.
    float GetAlpha() const;

private:
    void Decide();

    Title* title_;
    GestureRecognizer recognizer_;
    Mover fade_{0.0f};
    // Pulses since the prompt appeared.
    float pulse_ = 0;
    bool decided_ = false;
    bool done_ = false;
};

}  // namespace rinto
