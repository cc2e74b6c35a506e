// A setting with a few named options side by side, laid out from the right: the on/off settings
// (option 0 "off" on the left, option 1 "on" on the right). A tap picks an option, even the one
// already picked, and clicks; left/right step through them and Enter goes round them. GL thread
// only.
#pragma once

#include <vector>

#include "graphics/Mover.h"
#include "ui/ConfigMenuItem.h"

namespace rinto {

class ButtonMenuItem : public ConfigMenu::MenuItem {
public:
    static constexpr int kHeight = 100;
    // The last option's left edge, the step to the one before it, and an option's width.
    static constexpr int kLastLeft = 1488;
    static constexpr int kSpacing = 280;
    static constexpr int kWidth = 256;
    // Rows of the "right" sprite that name off and on.
    static constexpr int kRowOn = 0;
    static constexpr int kRowOff = 1;

    // `labels` holds a row of the "right" sprite per option; `value` is the picked option,
    // clamped to them.
    ButtonMenuItem(ConfigMenu* menu, int y, int row, std::vector<int> labels, int value, Changed changed);

    int GetCY() const override { return kHeight; }
    void FocusIn() override;
    bool Key(const Pad::KeyData& keys) override;
    void TouchDown(int x, int y) override;
    void TouchUp() override;
    void ShowPress(int x, int y) override;
    void Tap(int x, int y) override;
    bool Scroll(int x0, int y0, int x1, int y1) override;
    void Update(float frames) override;
    void Render() override;

    int GetValue() const { return value_; }
    int GetCursor() const { return cursor_; }
    int GetPressedOption() const { return pressed_; }
    float GetHighlight(int option) const { return highlights_[static_cast<size_t>(option)].GetCurrentPos(); }
    int OptionLeft(int option) const;
    // The option under a point, or -1.
    int GetOption(int x, int y) const;

private:
    void Pick(int option, const char* sound);

    int row_;
    std::vector<int> labels_;
    int value_;
    int cursor_;
    int pressed_ = -1;
    std::vector<Mover> highlights_;
};

}  // namespace rinto
