// A setting from 0 to 100 on a track with a knob: the knob is dragged sideways (6 units a step)
// or moved by 5 with the keys; a tap on the track does not move it. The caption style names the
// track's two ends (0 volume, 1 opacity, 2 speed). GL thread only.
#pragma once

#include "ui/ConfigMenuItem.h"

namespace rinto {

class SliderMenuItem : public ConfigMenu::MenuItem {
public:
    static constexpr int kHeight = 100;
    static constexpr int kMaxValue = 100;
    // Units of drag per step of the value.
    static constexpr int kUnitsPerStep = 6;
    // The knob's left edge at value 0, and its size.
    static constexpr int kKnobLeft = 1092;
    static constexpr int kKnobSize = 64;
    // The knob answers touches a little wider than it is drawn.
    static constexpr int kKnobTouchWidth = 96;
    // A drag that starts on the knob takes it only when it runs within this many degrees of the
    // horizontal.
    static constexpr double kDragAngle = 40;

    // `value` outside 0 ... 100 (a 7-bit field holds up to 127) is shown clamped.
    SliderMenuItem(ConfigMenu* menu, int y, int row, int style, int value, Changed changed);

    int GetCY() const override { return kHeight; }
    bool Key(const Pad::KeyData& keys) override;
    void TouchDown(int x, int y) override;
    void TouchUp() override;
    void ShowPress(int x, int y) override;
    bool Scroll(int x0, int y0, int x1, int y1) override;
    void Render() override;

    int GetValue() const { return value_; }
    bool IsDragging() const { return dragging_; }
    // The knob's left edge on the screen.
    int KnobLeft() const { return value_ * kUnitsPerStep + kKnobLeft; }
    bool OnKnob(int x, int y) const;

private:
    void StartDrag();
    void SetValue(int value);

    int row_;
    int style_;
    int value_;
    bool dragging_ = false;
    int dragStartValue_ = 0;
    int dragUnits_ = 0;
};

}  // namespace rinto
