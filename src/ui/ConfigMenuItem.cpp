/*
 * Gives a settings row its defaults: focus is a flag, touches and frame updates do nothing, and
 * derived rows report new values through Notify.
 */
#include "ui/ConfigMenuItem.h"

#include <utility>

namespace rinto {

ConfigMenu::MenuItem::MenuItem(ConfigMenu* menu, int y, Changed changed)
    : menu_(menu), y_(y), changed_(std::move(changed)) {}

ConfigMenu::MenuItem::~MenuItem() = default;

void ConfigMenu::MenuItem::FocusIn() {
    focused_ = true;
}

void ConfigMenu::MenuItem::FocusOut() {
    focused_ = false;
}

void ConfigMenu::MenuItem::TouchDown(int, int) {}

void ConfigMenu::MenuItem::TouchUp() {}

void ConfigMenu::MenuItem::ShowPress(int, int) {}

void ConfigMenu::MenuItem::Tap(int, int) {}

bool ConfigMenu::MenuItem::Scroll(int, int, int, int) {
    return false;
}

void ConfigMenu::MenuItem::Update(float) {}

// A row may have no callback; calling an empty std::function would throw.
void ConfigMenu::MenuItem::Notify(int value) const {
    if (changed_) changed_(value);
}

// With several keys in the mask, one is enough.
bool ConfigMenu::MenuItem::Pressed(const Pad::KeyData& keys, uint32_t key) {
    return (keys.bits[Pad::KEYS_PRESSED] & key) != 0;
}

}  // namespace rinto
