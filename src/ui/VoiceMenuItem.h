// The per-character voice switches: nine cards, one per character (the ninth stands for everyone
// else), each on while its bit of the voice mask is set. A tap on a card turns it over and the
// character says so ("voice on" / "voice off"); the ninth card only clicks. Left/right move the
// cursor round the cards and Enter turns the cursor's card. GL thread only.
#pragma once

#include <array>

#include "base/Types.h"
#include "graphics/Mover.h"
#include "ui/ConfigMenuItem.h"

namespace rinto {

class VoiceMenuItem : public ConfigMenu::MenuItem {
public:
    static constexpr int kHeight = 340;
    static constexpr int kCards = 9;
    static constexpr int kCardWidth = 176;
    static constexpr int kCardHeight = 240;
    // The cards' top below the item's.
    static constexpr int kCardTop = 90;
    // The system-voice situations of a character's voice switched on and off.
    static constexpr int kSituationOn = 17;
    static constexpr int kSituationOff = 18;

    // Bits beyond the cards' are kept as they are.
    VoiceMenuItem(ConfigMenu* menu, int y, int row, u32 mask, Changed changed);

    int GetCY() const override { return kHeight; }
    bool Key(const Pad::KeyData& keys) override;
    void TouchDown(int x, int y) override;
    void TouchUp() override;
    void ShowPress(int x, int y) override;
    void Tap(int x, int y) override;
    bool Scroll(int x0, int y0, int x1, int y1) override;
    void Update(float frames) override;
    void Render() override;

    u32 GetMask() const { return mask_; }
    int GetCursor() const { return cursor_; }
    bool IsOn(int card) const { return (mask_ >> card) & 1u; }
    // Where card `card` is drawn, screen x; the cards overlap by a few units.
    static int CardLeft(int card);
    // The card drawn under a point (the later of two overlapping ones), or -1.
    int GetCard(int x, int y) const;
    // The order the cards are drawn in: from both ends inwards, the cursor's last.
    std::array<int, kCards> DrawOrder() const;

private:
    void Toggle(int card);

    int row_;
    u32 mask_;
    int cursor_ = 0;
    int pressed_ = -1;
    std::array<Mover, kCards> highlights_;
};

}  // namespace rinto
