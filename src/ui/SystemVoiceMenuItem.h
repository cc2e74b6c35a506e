// The character who speaks the menus' lines: 0-7 one character, 8 a random one each time, 9 no
// one. The arrows step through them round the ends; picking a character lets her say her line
// of this choice, random and no one only click. Left/right do the same with the keys. GL thread
// only.
#pragma once

#include <array>

#include "graphics/Mover.h"
#include "ui/ConfigMenuItem.h"

namespace rinto {

class SystemVoiceMenuItem : public ConfigMenu::MenuItem {
public:
    static constexpr int kHeight = 100;
    static constexpr int kValues = 10;
    // The touch columns of the two arrows.
    static constexpr int kLeftArrowBegin = 1250;
    static constexpr int kLeftArrowEnd = 1314;
    static constexpr int kRightArrowBegin = 1680;
    static constexpr int kRightArrowEnd = 1744;
    enum ARROW { ARROW_NONE = -1, ARROW_LEFT = 0, ARROW_RIGHT = 1 };
    // The system-voice situation of a character picked here.
    static constexpr int kSituation = 16;

    // `value` beyond 9 (a 4-bit field holds up to 15) is shown as 9, no one.
    SystemVoiceMenuItem(ConfigMenu* menu, int y, int row, int value, Changed changed);

    int GetCY() const override { return kHeight; }
    bool Key(const Pad::KeyData& keys) override;
    void TouchDown(int x, int y) override;
    void TouchUp() override;
    void ShowPress(int x, int y) override;
    void Tap(int x, int y) override;
    bool Scroll(int x0, int y0, int x1, int y1) override;
    void Update(float frames) override;
    void Render() override;

    int GetValue() const { return value_; }
    int GetArrow(int x, int y) const;

private:
    void Step(int step);

    int row_;
    int value_;
    int pressed_ = ARROW_NONE;
    std::array<Mover, 2> highlights_;
};

}  // namespace rinto
