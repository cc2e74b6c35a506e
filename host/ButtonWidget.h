// A rectangular button with a centred caption. It fires when a touch that began on it ends on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/Widget.h"

namespace host {

class NineSliceImage;
class TextWidget;

class ButtonWidget : public Widget {
public:
    ButtonWidget(const std::string& caption, float width, float height, float fontSize = 40);
    ~ButtonWidget() override;

    // Called on the GL thread from the touch that ends on the button.
    void SetOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    void SetColors(uint32_t normalArgb, uint32_t pressedArgb) {
        normalArgb_ = normalArgb;
        pressedArgb_ = pressedArgb;
    }
    // A picture stretched over the button instead of the colours; darkened while pressed.
    void SetBackground(std::unique_ptr<NineSliceImage> background);
    void SetCaptionColor(uint32_t argb);
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Pressed() const { return pressed_; }

    bool TakesTouches() const override { return enabled_; }
    bool OnTouchBegan(const Touch& touch) override;
    void OnTouchMoved(const Touch& touch) override;
    void OnTouchEnded(const Touch& touch) override;
    void OnTouchCancelled(const Touch&) override { pressed_ = false; }

protected:
    void Draw(Painter& painter, const RectF& bounds) override;

private:
    std::function<void()> onClick_;
    std::unique_ptr<NineSliceImage> background_;
    TextWidget* caption_ = nullptr;
    uint32_t normalArgb_ = 0xFF305080;
    uint32_t pressedArgb_ = 0xFF5080C0;
    bool enabled_ = true;
    bool pressed_ = false;
};

}  // namespace host
